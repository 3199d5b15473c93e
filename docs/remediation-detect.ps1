# Intune Remediations, detection script (a Configuration Manager configuration item takes
# configmgr-discovery.ps1 instead). Exits with vexmoor.exe /check's code: 0 when nothing of Edge
# is left, 1 when something is (the remediation script runs), 2 when the look could not be finished.
# Nothing left in the places looked at, with a place not looked at (a user's Run key), exits with 1
# too: that PC is not known to be clean.
# Intune runs it as SYSTEM, in 32-bit PowerShell unless told otherwise: the path below means the
# same in both, and vexmoor.exe reaches the 64-bit views by itself.
# /keepwebview: keep the WebView2 runtime. Drop it here and in the remediation script together.
$exe = 'C:\Program Files\Vexmoor\vexmoor.exe'
if (-not (Test-Path -LiteralPath $exe -PathType Leaf)) {
    Write-Output "vexmoor.exe is not at $exe`: deploy it there first"
    exit 1
}
try { [Console]::OutputEncoding = [Text.UTF8Encoding]::new($false) } catch { }
# Captured, so that PowerShell waits for the program, which it would not do for a windowed one.
$output = @(& $exe /check /keepwebview)
$code = $LASTEXITCODE
# The portal shows 2,048 characters of output: the last line sums up the list before it, or
# says why the look could not be finished.
$last = if ($output.Count -gt 0) { [string]$output[-1] } else { '' }
if ($output.Count -gt 0) {
    Write-Output $last.Substring(0, [Math]::Min($last.Length, 2048))
}
if ($code -eq 0 -and $last -ne 'No Edge left') {
    exit 1
}
exit $code

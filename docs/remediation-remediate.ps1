# Intune Remediations, remediation script, and a Configuration Manager configuration item's
# remediation script: the unattended removal. Exits with vexmoor.exe /quiet's code: 0 when
# nothing of Edge is left, 1 when something is, 2 when the run ended early. The whole log is in
# C:\Windows\Logs\Vexmoor\vexmoor.log on the PC.
# Runs as SYSTEM, in 32-bit PowerShell unless told otherwise: the path below means the same in
# both, and vexmoor.exe reaches the 64-bit views by itself.
# /keepwebview: keep the WebView2 runtime. Drop it here and in the detection script together.
$exe = 'C:\Program Files\Vexmoor\vexmoor.exe'
if (-not (Test-Path -LiteralPath $exe -PathType Leaf)) {
    Write-Output "vexmoor.exe is not at $exe`: deploy it there first"
    exit 1
}
try { [Console]::OutputEncoding = [Text.UTF8Encoding]::new($false) } catch { }
# Captured, so that PowerShell waits for the program, which it would not do for a windowed one.
$output = @(& $exe /quiet /keepwebview)
$code = $LASTEXITCODE
$last = if ($output.Count -gt 0) { [string]$output[-1] } else { '' }
$line = "vexmoor.exe /quiet ended with $code; its last line: $last"
Write-Output $line.Substring(0, [Math]::Min($line.Length, 2048))
exit $code

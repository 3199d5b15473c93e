# Configuration Manager configuration item, discovery script (data type String). The setting is
# compliant when it returns "No Edge left"; otherwise it returns what is left, such as
# "Edge left: 3 (Browser, Task, Service)", or "No Edge left in the places looked at (1 not looked
# at)" when a place (a user's Run key) could not be looked at, and the remediation script
# (remediation-remediate.ps1) runs. A look that could not be finished is a script error, with vexmoor.exe's code and reason.
# Runs as SYSTEM; the path below means the same in 32-bit and 64-bit PowerShell.
# /keepwebview: keep the WebView2 runtime. Drop it here and in the remediation script together.
$exe = 'C:\Program Files\Vexmoor\vexmoor.exe'
if (-not (Test-Path -LiteralPath $exe -PathType Leaf)) {
    [Console]::Error.WriteLine("vexmoor.exe is not at $exe`: deploy it there first")
    exit 1
}
try { [Console]::OutputEncoding = [Text.UTF8Encoding]::new($false) } catch { }
# Captured, so that PowerShell waits for the program, which it would not do for a windowed one.
$output = @(& $exe /check /keepwebview)
$code = $LASTEXITCODE
$last = if ($output.Count -gt 0) { [string]$output[-1] } else { '' }
if ($code -eq 0 -or $code -eq 1) {
    Write-Output $last
    exit 0
}
[Console]::Error.WriteLine("vexmoor.exe /check ended with $code`: $last")
exit $code

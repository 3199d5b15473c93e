# Detection for Intune and Configuration Manager: Vexmoor's work is in place when Edge's install
# marker is absent. Output with exit code 0 means "installed" to both; no output means "not".
if (-not (Test-Path -LiteralPath 'C:\Program Files (x86)\Microsoft\Edge\Application\pwahelper.exe')) {
    Write-Output 'Edge is gone'
}

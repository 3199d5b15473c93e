# shellcheck shell=bash
# What the simulated installation of make-world should make the program write and call.
# Logs are in the driver's form: coloured runs between <green>...</green> or <red>...</red>.

edge_packages=(
    Microsoft.MicrosoftEdge.Stable_124.0.2478.80_neutral__8wekyb3d8bbwe
    Microsoft.MicrosoftEdgeDevToolsClient_1000.19041.1023.0_neutral_neutral_8wekyb3d8bbwe
)
edge_run_values=(MicrosoftEdgeAutoLaunch_0123ABCD)
for profile in $(seq 12); do edge_run_values+=("MicrosoftEdgeAutoLaunch_Profile$profile"); done
user_sid=S-1-5-21-3623811015-3361044348-30300820-1013
edge_tasks=(
    '\MicrosoftEdgeUpdateTaskMachineCore{8A2C6E1B-6F6F-4C5E-9D6B-0D2C7B3D2F11}'
    '\MicrosoftEdgeUpdateTaskMachineUA{5B0F9B4A-7E2B-4A35-9B8F-0B1C9E6D7A22}'
    '\MicrosoftEdge, Inc Sync'
)
system_executables=(MicrosoftEdgeBCHost.exe MicrosoftEdgeCP.exe MicrosoftEdgeSH.exe)
system_app_folders=(
    'Microsoft.MicrosoftEdge_8wekyb3d8bbwe'
    'Microsoft.MicrosoftEdgeDevToolsClient_8wekyb3d8bbwe'
    'Contoso.Shell_cw5n1h2txyewy\Microsoft.MicrosoftEdge.Nested'
)
tool=C:\\windows\\system32

# full_log BROWSER WEBVIEW: BROWSER removed|failed, WEBVIEW removed|none (option unticked).
full_log() {
    printf 'Removing Edge\n'
    case $1 in
        removed) printf '<green> Successfully Removed\n\n</green>' ;;
        failed) printf '<red> Uninstall Failed!\n</red>' ;;
    esac
    if [ "$2" = removed ]; then
        printf 'Removing WebView\n<green> Successfully Removed\n\n</green>'
    fi
    printf '\nRemoving Appx Packages\n'
    printf ' %s\n' "${edge_packages[@]}"
    printf '\nRemoving Other\n'
    printf ' Key: %s\n' "${edge_run_values[@]}"
    printf ' Task: %s\n' "${edge_tasks[@]}"
    printf ' Service: %s\n' edgeupdate edgeupdatem
    printf ' File: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Microsoft Edge.lnk\n'
    printf ' File: C:\\Windows\\System32\\%s\n' "${system_executables[@]}"
    printf ' Folder: C:\\Windows\\SystemApps\\%s\n' "${system_app_folders[@]}"
    printf '<green>\n\nFinished!\n</green>'
}

# A run on a PC where everything is gone already.
absent_log() {
    printf 'Removing Edge\n<green> Not Found\n\n</green>'
    printf 'Removing WebView\n<green> Not Found\n</green>'
    printf '\nRemoving Appx Packages\n'
    printf '\nRemoving Other\n'
    printf '<green>\n\nFinished!\n</green>'
}

# setup_calls browser|webview...: the installer's calls in order, its own path shown as SETUP.
setup_calls() {
    local use
    for use in "$@"; do
        case $use in
            browser) printf 'SETUP --uninstall --system-level --force-uninstall\n' ;;
            webview) printf 'SETUP --uninstall --msedgewebview --system-level --force-uninstall\n' ;;
        esac
    done
}

powershell_calls() {
    local ps=$tool\\WindowsPowerShell\\v1.0\\powershell.exe name
    printf '%s "(New-Object System.Security.Principal.NTAccount($env:USERNAME)).Translate([System.Security.Principal.SecurityIdentifier]).Value"\n' "$ps"
    printf '%s -NoProfile -Command "Get-AppxPackage -AllUsers | Where-Object {$_.PackageFullName -like \\"*microsoftedge*\\"} | Select-Object -ExpandProperty PackageFullName"\n' "$ps"
    for name in "${edge_packages[@]}"; do
        printf '%s -Command "Remove-AppxPackage -Package %s 2>$null"\n' "$ps" "$name"
        printf '%s -Command "Remove-AppxPackage -Package %s -AllUsers 2>$null"\n' "$ps" "$name"
    done
}

schtasks_calls() {
    local name
    printf '%s\\schtasks.exe /query /fo csv\n' "$tool"
    for name in "${edge_tasks[@]}"; do
        case $name in
            *' '*) printf '%s\\schtasks.exe /delete /tn "%s" /f\n' "$tool" "$name" ;;
            *) printf '%s\\schtasks.exe /delete /tn %s /f\n' "$tool" "$name" ;;
        esac
    done
}

# takeown and icacls, in the order the listing gives; compared sorted.
takeown_calls() {
    local name
    for name in "${system_executables[@]}"; do
        printf '%s\\takeown.exe /f C:\\Windows\\System32\\%s\n' "$tool" "$name"
    done
    for name in "${system_app_folders[@]}"; do
        printf '%s\\takeown.exe /f C:\\Windows\\SystemApps\\%s /r /d y\n' "$tool" "$name"
    done
}

icacls_calls() {
    local name
    for name in "${system_executables[@]}"; do
        printf '%s\\icacls.exe C:\\Windows\\System32\\%s /inheritance:e /grant vexmoor-tester:(OI)(CI)F /T /C\n' \
            "$tool" "$name"
    done
    for name in "${system_app_folders[@]}"; do
        printf '%s\\icacls.exe C:\\Windows\\SystemApps\\%s /grant administrators:F /t\n' "$tool" "$name"
    done
}

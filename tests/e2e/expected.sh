# shellcheck shell=bash
# What the simulated installation of make-world should make the program write and call.
# Logs are in the driver's form: coloured runs between <green>...</green> or <red>...</red>.

edge_packages=(
    Microsoft.MicrosoftEdge.Stable_124.0.2478.80_neutral__8wekyb3d8bbwe
    Microsoft.MicrosoftEdgeDevToolsClient_1000.19041.1023.0_neutral_neutral_8wekyb3d8bbwe
    Microsoft.Edge.GameAssist_1.0.3336.0_x64__8wekyb3d8bbwe
)
edge_run_values=(MicrosoftEdgeAutoLaunch_0123ABCD)
for profile in $(seq 12); do edge_run_values+=("MicrosoftEdgeAutoLaunch_Profile$profile"); done
# A Run value whose name would forge lines in the log (make-world), and how the log shows it.
forged_run_value=$(printf 'MicrosoftEdgeAutoLaunch_Forged\r\n\r\nFinished!')
forged_run_value_shown='MicrosoftEdgeAutoLaunch_Forged<U+000D><U+000A><U+000D><U+000A>Finished!'
user_sid=S-1-5-21-3623811015-3361044348-30300820-1013
# The account Wine runs every program as, by its SID: the grant on system executables names it.
account_sid=S-1-5-21-0-0-0-1000
edge_tasks=(
    '\MicrosoftEdgeUpdateTaskMachineCore{8A2C6E1B-6F6F-4C5E-9D6B-0D2C7B3D2F11}'
    '\MicrosoftEdgeUpdateTaskMachineUA{5B0F9B4A-7E2B-4A35-9B8F-0B1C9E6D7A22}'
    '\MicrosoftEdge, Inc Sync'
)
# The browser's own tasks; the others are Edge Update's, which stay with a WebView that stays.
browser_tasks=('\MicrosoftEdge, Inc Sync')
updater_tasks=("${edge_tasks[@]:0:2}")
system_executables=(MicrosoftEdgeBCHost.exe MicrosoftEdgeCP.exe MicrosoftEdgeSH.exe)
microsoft='C:\Program Files (x86)\Microsoft'
# The first holds the link that Wine cannot remove (see check_files_removed).
system_app_folders=(
    'Microsoft.MicrosoftEdgeDevToolsClient_8wekyb3d8bbwe'
    'Contoso.Shell_cw5n1h2txyewy\Microsoft.MicrosoftEdge.Nested'
)
store='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Appx\AppxAllUserStore'
# End-of-life marks an older run left (make-world), and one of another package.
stale_end_of_life_marks=(
    "EndOfLife\\${user_sid}\\Microsoft.MicrosoftEdge.Stable_118.0.2088.76_neutral__8wekyb3d8bbwe"
    'EndOfLife\S-1-5-18\microsoft.microsoftedge_44.19041.1266.0_neutral__8wekyb3d8bbwe'
    "Deleted\EndOfLife\\${user_sid}\\Microsoft.MicrosoftEdge.Stable_117.0.2045.60_neutral__8wekyb3d8bbwe"
    'EndOfLife\S-1-5-18\Microsoft.Edge.GameAssist_1.0.3000.0_x64__8wekyb3d8bbwe'
)
decoy_end_of_life_mark='EndOfLife\S-1-5-18\Microsoft.WindowsCalculator_11.2210.0.0_x64__8wekyb3d8bbwe'
# The browser's elevation services the world holds (make-world --shown-browser; --web-apps names its own).
elevation_services=(MicrosoftEdgeElevationService)
# The firewall rules of make-world --firewall whose programs a run takes: the browser's, and a WebView
# version's that was gone before it; by their names, and their programs.
gone_firewall_rules=('Microsoft Edge (mDNS-In)' 'Microsoft Edge WebView2 "118.0.2088.76" (mDNS-In)')
gone_firewall_programs=(
    'C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe'
    'C:\Program Files (x86)\Microsoft\EdgeWebView\Application\118.0.2088.76\msedgewebview2.exe'
)
# Where the tools start from; run-case sets it for a WOW64 run.
: "${tool:=C:\\windows\\system32}"

# A log in three sections, each chosen for the state the run finds and how far it gets:
#   edge_log BROWSER WEBVIEW   BROWSER removed|failed|absent, WEBVIEW removed|absent|none (unticked)
#   packages_log [NAME]...     the store packages found
#   other_log [GROUP]...       GROUP keys|tasks|browser_tasks|task_file_held|services|updater_kept|start_menu|
#                              executables|folders|leftovers|leftover_edge|leftovers_kept|leftover_held|finished:
#                              the groups of lines written, each with the names make-world installs
#                              (task_file_held: the red line for $held_task_file, left where it is;
#                              leftovers: what the installers leave of Edge and the WebView;
#                              leftover_edge: the browser's folder alone;
#                              leftovers_kept: of Edge alone, the WebView's engine kept;
#                              leftovers_served: the browser's and the WebView's, EdgeCore kept
#                              whole for another program Edge Update serves;
#                              updater_kept_for_others: the line for it where the services' stand;
#                              elevation_service: the browser's elevation service deleted;
#                              rules: the firewall rules of make-world --firewall whose programs are gone;
#                              leftover_held: EdgeCore's, with the red line for $held_leftover_file)
edge_log() {
    printf 'Removing Edge\n'
    case $1 in
        removed) printf '<green> Successfully Removed\n\n</green>' ;;
        failed) printf '<red> Uninstall Failed!\n</red>' ;;
        absent) printf '<green> Not Found\n\n</green>' ;;
    esac
    case $2 in
        removed) printf 'Removing WebView\n<green> Successfully Removed\n\n</green>' ;;
        absent) printf 'Removing WebView\n<green> Not Found\n</green>' ;;
    esac
}

packages_log() {
    printf '\nRemoving Appx Packages\n'
    [ $# -eq 0 ] || printf ' %s\n' "$@"
}

# leftover_folders NAME...: a " Folder:" line for each folder under Program Files (x86)\Microsoft.
leftover_folders() {
    local name
    for name in "$@"; do printf ' Folder: %s\\%s\n' "$microsoft" "$name"; done
}

other_log() {
    local group
    printf '\nRemoving Other\n'
    for group in "$@"; do
        case $group in
            keys) printf ' Key: %s\n' "${edge_run_values[@]}" "$forged_run_value_shown" ;;
            tasks) printf ' Task: %s\n' "${edge_tasks[@]}" ;;
            browser_tasks) printf ' Task: %s\n' "${browser_tasks[@]}" ;;
            task_file_held) printf '<red> Not removed: %s\n</red>' "$held_task_file" ;;
            services) printf ' Service: %s\n' edgeupdate edgeupdatem ;;
            updater_kept) printf ' Updater kept for WebView\n' ;;
            updater_kept_for_others) printf ' Updater kept for other programs\n' ;;
            elevation_service) printf ' Service: %s\n' "${elevation_services[@]}" ;;
            rules) printf ' Rule: %s\n' "${gone_firewall_rules[@]}" ;;
            start_menu) printf ' File: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Microsoft Edge.lnk\n' ;;
            executables) printf ' File: C:\\Windows\\System32\\%s\n' "${system_executables[@]}" ;;
            folders) printf ' Folder: C:\\Windows\\SystemApps\\%s\n' "${system_app_folders[@]}" ;;
            shortcuts) printf ' File: %s\n' "${shown_shortcuts[@]}" ;;
            leftover_edge) leftover_folders Edge ;;
            leftovers) leftover_folders Edge EdgeCore EdgeWebView ;;
            leftovers_served) leftover_folders Edge EdgeWebView ;;
            leftovers_kept)
                leftover_folders Edge 'EdgeCore\123.0.2420.65' 'EdgeCore\125.0.2535.51' ;;
            leftover_held)
                leftover_folders Edge EdgeCore
                printf '<red> Not removed: %s\n</red>' "$held_leftover_file"
                leftover_folders EdgeWebView
                ;;
            finished) printf '<green>\n\nFinished!\n</green>' ;;
        esac
    done
}

# The shortcuts make-world --shortcuts makes that start the browser, in the order the run finds
# them: profile by profile, each one's Desktop, Start Menu and Quick Launch.
shown_shortcuts=(
    'C:\Users\alice\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Microsoft Edge.lnk'
    'C:\Users\alice\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Outlook.lnk'
    'C:\Users\alice\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Startup\Outlook.lnk'
    'C:\Users\bob\Desktop\YouTube.lnk'
    'C:\Users\bob\AppData\Roaming\Microsoft\Internet Explorer\Quick Launch\Microsoft Edge.lnk'
)

# The whole run on make-world's installation with --shortcuts: their lines after the system app
# folders', before what the installers leave.
full_log_with_shortcuts() {
    edge_log removed removed
    packages_log "${edge_packages[@]}"
    other_log keys tasks services start_menu executables folders shortcuts leftovers finished
}

# The whole run on make-world's installation. Unticked (none), Edge Update's tasks and services
# stay with the WebView; what the installers leave goes once the browser is gone.
full_log() {
    local groups=(keys)
    if [ "$2" = none ]; then groups+=(browser_tasks updater_kept); else groups+=(tasks services); fi
    groups+=(start_menu executables folders)
    if [ "$1" = removed ]; then
        if [ "$2" = none ]; then groups+=(leftovers_kept); else groups+=(leftovers); fi
    fi
    edge_log "$1" "$2"
    packages_log "${edge_packages[@]}"
    other_log "${groups[@]}" finished
}

# A run on a PC where everything is gone already.
absent_log() {
    edge_log absent absent
    packages_log
    other_log finished
}

# Where the installers that must run come from in make-world's installation: the browser's
# highest version (by number, not text) and the WebView's own.
browser_origin='Edge\Application\124.0.2478.80'
webview_origin='EdgeWebView\Application\124.0.2478.80'

# setup_calls browser|webview...: the installer's calls in order, each shown with the copy it
# ran from in the resource folder: SETUP for the browser's, WEBVIEW-SETUP for the WebView's.
setup_calls() {
    local use
    for use in "$@"; do
        case $use in
            browser) printf 'SETUP --uninstall --system-level --force-uninstall\n' ;;
            webview) printf 'WEBVIEW-SETUP --uninstall --msedgewebview --system-level --force-uninstall\n' ;;
        esac
    done
}

# setup_origins browser|webview...: where the copy each call ran had been copied from.
setup_origins() {
    local use
    for use in "$@"; do
        case $use in
            browser) printf '%s\n' "$browser_origin" ;;
            webview) printf '%s\n' "$webview_origin" ;;
        esac
    done
}

powershell=$tool\\WindowsPowerShell\\v1.0\\powershell.exe

# The SID query and the package query.
powershell_query_calls() {
    local ps=$powershell
    printf '%s -NoProfile "(New-Object System.Security.Principal.NTAccount($env:USERNAME)).Translate([System.Security.Principal.SecurityIdentifier]).Value"\n' "$ps"
    printf '%s -NoProfile -Command "Get-AppxPackage -AllUsers | Where-Object {$_.PackageFullName -like \\"*microsoftedge*\\" -or $_.PackageFullName -like \\"Microsoft.Edge.GameAssist_*_8wekyb3d8bbwe\\"} | Select-Object -ExpandProperty PackageFullName"\n' "$ps"
}

# Both queries, then the two removals of each package.
powershell_calls() {
    local ps=$powershell name
    powershell_query_calls
    for name in "${edge_packages[@]}"; do
        printf '%s -NoProfile -Command "Remove-AppxPackage -Package %s 2>$null"\n' "$ps" "$name"
        printf '%s -NoProfile -Command "Remove-AppxPackage -Package %s -AllUsers 2>$null"\n' "$ps" "$name"
    done
}

schtasks_query_call() {
    printf '%s\\schtasks.exe /query /fo csv\n' "$tool"
}

schtasks_calls() {
    local name
    schtasks_query_call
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
}

icacls_calls() {
    local name
    for name in "${system_executables[@]}"; do
        printf '%s\\icacls.exe C:\\Windows\\System32\\%s /inheritance:e /grant *%s:(OI)(CI)F /T /C\n' \
            "$tool" "$name" "$account_sid"
    done
    for name in "${system_app_folders[@]}"; do
        printf '%s\\icacls.exe C:\\Windows\\SystemApps\\%s /grant *S-1-5-32-544:F /t /L\n' "$tool" "$name"
    done
}

# end_state [ITEM]...: what is left, as /check writes it and a quiet run after "Finished!" and
# a line of its own: "Nothing ..." with no ITEM, else one line for each ITEM ("what: name").
end_state() {
    if [ $# -eq 0 ]; then
        printf 'Nothing of Edge is left on this PC.\n'
    else
        printf 'Left on this PC:\n'
        printf ' %s\n' "$@"
    fi
}

# kept [ITEM]...: the end state's section of what stays on purpose, after what is left: nothing with
# no ITEM, else "Kept:" and one line for each ITEM ("what: name (why)").
kept() {
    [ $# -eq 0 ] || printf 'Kept:\n'
    [ $# -eq 0 ] || printf ' %s\n' "$@"
}

webview_stays='the WebView stays'
serves_others='Edge Update serves other programs'

# updater_kept_items WHY: Edge Update's parts of make-world's installation as the end state names
# them when it stays, in its order, each with WHY.
updater_kept_items() {
    local task
    printf '%s (%s)\n' "Folder: $microsoft\EdgeUpdate" "$1" 'Folder: C:\ProgramData\Microsoft\EdgeUpdate' "$1" \
        'Service: edgeupdate' "$1" 'Service: edgeupdatem' "$1"
    # Each task's file is named by its line.
    for task in "${updater_tasks[@]}"; do printf 'Task: %s (%s)\n' "$task" "$1"; done
    printf 'Key: HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate (%s)\n' "$1"
}

# kept_for_webview kept|counted: what make-world's installation keeps on purpose while the WebView
# stays; its own folder among it only when the look was told to keep it (kept).
kept_for_webview() {
    [ "$1" != kept ] || printf '%s (%s)\n' "Folder: $microsoft\\EdgeWebView" "$webview_stays"
    printf '%s (%s)\n' "Folder: $microsoft\\EdgeCore" "$webview_stays"
    updater_kept_items "$webview_stays"
}

# The end state's space line: after a run, what the leftover folders it removed took (make-world's
# files are a few bytes each); for a look alone, what the folders a run would remove take.
freed_line() {
    printf 'Disk space freed: %s\n' "${1:-0.0 MB}"
}

space_line() {
    printf "Disk space Edge's folders take: %s\n" "${1:-0.0 MB}"
}

# end_state_summary ITEM...: the line /check ends with, from the same items: their count and
# their kinds, each once, in the items' order.
end_state_summary() {
    if [ $# -eq 0 ]; then
        printf 'No Edge left\n'
        return
    fi
    local item kind kinds=()
    local -A seen=()
    for item in "$@"; do
        kind=${item%%: *}
        [ -n "${seen[$kind]:-}" ] || { seen[$kind]=1; kinds+=("$kind"); }
    done
    local joined
    joined=$(printf '%s, ' "${kinds[@]}")
    printf 'Edge left: %d (%s)\n' $# "${joined%, }"
}

browser_left=(
    'Browser: C:\Program Files (x86)\Microsoft\Edge\Application\pwahelper.exe'
    'Browser: C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe'
)

# Everything of Edge that make-world installs, as the end state names it, in its order.
world_left() {
    local run='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' name
    printf '%s\n' "${browser_left[@]}" 'WebView: C:\Program Files (x86)\Microsoft\EdgeWebView\Application'
    for name in "${edge_packages[@]}"; do printf 'Store package: %s\n' "$name"; done
    printf 'Key: HKLM\\SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\%s\n' \
        '{9459C573-B17A-45AE-9F64-1857B5D58CEE}'
    for name in "${edge_run_values[@]}" "$forged_run_value_shown"; do printf 'Run value: %s\\%s\n' "$run" "$name"; done
    # The WebView is there: Edge Update's tasks and services are its own.
    for name in "${browser_tasks[@]}"; do printf 'Task: %s\n' "$name"; done
    printf 'File: C:\\Windows\\System32\\Tasks\\Microsoft\\Edge\\MicrosoftEdgeSync\n'
    printf 'File: %s\\Edge\\Edge.dat\n' "$microsoft"
    printf 'Shortcut: C:\\Users\\%s\n' 'alice\Desktop\edge.lnk' 'alice\Desktop\Microsoft Edge.lnk' 'bob\Desktop\edge.lnk' \
        'Public\Desktop\Microsoft Edge.lnk'
    printf 'Shortcut: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Microsoft Edge.lnk\n'
    for name in "${system_executables[@]}"; do printf 'File: C:\\Windows\\System32\\%s\n' "$name"; done
    for name in "${system_app_folders[@]}"; do printf 'Folder: C:\\Windows\\SystemApps\\%s\n' "$name"; done
    printf 'Key: HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Edge\n'
}

# netsh's calls for the rules whose programs are gone, as the command line it got, and as the
# arguments it split from it (one line each, each argument after a tab).
netsh_calls() {
    local i
    for i in "${!gone_firewall_rules[@]}"; do
        printf '%s\\netsh.exe advfirewall firewall delete rule "name=%s" "program=%s"\n' "$tool" \
            "${gone_firewall_rules[$i]//\"/\\\"}" "${gone_firewall_programs[$i]}"
    done
}

netsh_arguments() {
    local i
    for i in "${!gone_firewall_rules[@]}"; do
        printf '\tadvfirewall\tfirewall\tdelete\trule\tname=%s\tprogram=%s\n' "${gone_firewall_rules[$i]}" \
            "${gone_firewall_programs[$i]}"
    done
}

# shellcheck shell=bash
# Checks on the prefix after a run. Each check prints one line; end_checks fails the case
# when any did not hold, so one run reports every fault it shows.
failures=0

start_checks() {
    failures=0
}

check() {
    local what=$1
    shift
    if "$@" >"$out/check.out" 2>&1; then
        echo "ok   $what"
    else
        echo "FAIL $what"
        sed 's/^/     /' "$out/check.out"
        failures=$((failures + 1))
    fi
}

end_checks() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
}

gone() { [ ! -e "$c/$1" ] && [ ! -L "$c/$1" ]; }
kept() { [ -e "$c/$1" ]; }

check_gone() {
    local path
    for path in "$@"; do check "removed: C:/$path" gone "$path"; done
}

check_kept() {
    local path
    for path in "$@"; do check "kept: C:/$path" kept "$path"; done
}

key_exists() { in_prefix reg query "$1" >/dev/null 2>&1; }
key_absent() { ! key_exists "$1"; }
check_key_kept() { check "kept: $1" key_exists "$1"; }
value_exists() { in_prefix reg query "$1" /v "$2" >/dev/null 2>&1; }
value_absent() { ! value_exists "$1" "$2"; }
check_key_gone() { check "removed: $1" key_absent "$1"; }

# Lines of Wine's listings come in the file system's or the registry's order: sort both sides
# of each run of detail lines that name entries of one folder (or values of one key).
sorted_groups() {
    local line key group="" lines=()
    flush() {
        [ ${#lines[@]} -eq 0 ] || printf '%s\n' "${lines[@]}" | LC_ALL=C sort
        lines=()
    }
    while IFS= read -r line; do
        case $line in
            ' File: '* | ' Folder: '*) key=${line%\\*} ;;
            ' Key: '*) key=key ;;
            ' Run value: '*) key=run_value ;;
            ' Shortcut: '*) key=shortcut ;;
            ' Rule: '*) key=rule ;;
            *) key="line:$line" ;;
        esac
        [ "$key" = "$group" ] || flush
        group=$key
        lines+=("$line")
    done
    flush
}

# Command substitution drops the final line breaks of an expected log that ends untagged (one
# that ends early): the log's own final empty lines are dropped to match.
without_final_empty_lines() {
    sed -e ':more' -e '/^\n*$/{$d;N;b more' -e '}'
}

expect_log() {
    local step=$1 expected=$2
    printf '%s\n' "$expected" | sorted_groups >"$out/$step.expected-log"
    log_of "$step" | without_final_empty_lines | sorted_groups >"$out/$step.log"
    check "the log after $step is as expected (text and colours)" diff -u "$out/$step.expected-log" "$out/$step.log"
    check "the view still shows the log's first line after $step" grep -qx 'top line: 0' "$out/$step.txt"
}

# check_calls FILE EXPECTED [sorted]: the stand-in's record, CR LF aside; an installer's copy in
# the resource folder shows as SETUP or WEBVIEW-SETUP (any other path stays as it is, and differs).
check_calls() {
    local file=$1 expected=$2 order=${3:-}
    local copy='C:\\ProgramData\\Vexmoor-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\'
    printf '%s\n' "$expected" >"$out/$file.expected"
    sed -E "s/\r\$//; s/^${copy}setup\.exe /SETUP /; s/^${copy}webview-setup\.exe /WEBVIEW-SETUP /" \
        "$state/$file" >"$out/$file" 2>/dev/null || : >"$out/$file"
    if [ "$order" = sorted ]; then
        LC_ALL=C sort -o "$out/$file.expected" "$out/$file.expected"
        LC_ALL=C sort -o "$out/$file" "$out/$file"
    fi
    check "calls recorded in $file" diff -u "$out/$file.expected" "$out/$file"
}

ms="Program Files (x86)/Microsoft"

# check_installer_calls browser|webview...: each start of an installer, in order: its arguments,
# the copy it ran from, and where that copy had come from.
check_installer_calls() {
    check_calls setup.calls "$(setup_calls "$@")"
    check_calls setup.origins "$(setup_origins "$@")"
}

# Nothing the run copied is left once the program has ended: no resource folder, no copy.
check_no_copies_left() {
    check "nothing the run copied is left" test -z "$(ls -d "$c"/ProgramData/Vexmoor-* 2>/dev/null)"
}

check_browser_removed() {
    check_gone "$ms/Edge"
    check_key_gone 'HKLM\SOFTWARE\WOW6432Node\Microsoft\Edge'
}

updates='HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate'
uninstall='HKLM\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
browser_app='{56EB18F8-B008-4CBD-B6D2-8C97FE7E9062}'
webview_app='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'

# check_leftovers removed|kept: what the installers leave once the browser is gone. removed (the
# WebView gone too): no Edge folder under Program Files (x86)\Microsoft, no registration, no
# Edge Update; kept: the WebView keeps its engine version, Edge Update with its data, services,
# update tasks and registration. The decoys stay either way.
check_leftovers() {
    local tasks=windows/system32/tasks registration
    check_kept "$ms/Office/keep.txt" "$ms/EdgeCoreTools/keep.txt"
    check_key_kept "$uninstall\{90160000-008C-0000-1000-0000000FF1CE}"
    check_key_kept 'HKLM\SOFTWARE\Policies\Microsoft\EdgeUpdate'
    check_key_gone "$uninstall\Microsoft Edge"
    for registration in Clients ClientState ClientStateMedium; do check_key_gone "$updates\\$registration\\$browser_app"; done
    if [ "$1" = removed ]; then
        check "no Edge folder is left under $ms" diff <(printf '%s\n' EdgeCoreTools Office) <(ls "$c/$ms")
        check_gone "ProgramData/Microsoft/EdgeUpdate"
        check_key_gone "$updates"
        check_key_gone "$uninstall\Microsoft EdgeWebView"
        check_key_gone "$uninstall\Microsoft Edge Update"
    else
        check_kept "$ms/EdgeWebView/Application/124.0.2478.80/msedgewebview2.exe" "$ms/EdgeCore/124.0.2478.80/msedge.dll" \
            "$ms/EdgeCore/Optimized/msedge.dll" "$ms/EdgeUpdate/MicrosoftEdgeUpdate.exe" \
            "ProgramData/Microsoft/EdgeUpdate/Log/MicrosoftEdgeUpdate.log" \
            "$tasks/MicrosoftEdgeUpdateTaskMachineCore{8A2C6E1B-6F6F-4C5E-9D6B-0D2C7B3D2F11}" \
            "$tasks/MicrosoftEdgeUpdateTaskMachineUA{5B0F9B4A-7E2B-4A35-9B8F-0B1C9E6D7A22}"
        check_gone "$ms/EdgeCore/125.0.2535.51" "$ms/EdgeCore/123.0.2420.65" "$tasks/Microsoft/Edge/MicrosoftEdgeSync"
        check_key_kept 'HKLM\SYSTEM\CurrentControlSet\Services\edgeupdate'
        check_key_kept 'HKLM\SYSTEM\CurrentControlSet\Services\edgeupdatem'
        check_key_kept "$updates\\Clients\\$webview_app"
        check_key_kept "$uninstall\Microsoft EdgeWebView"
        check_key_kept "$uninstall\Microsoft Edge Update"
        check "the WebView's update tasks are left, the browser's gone" diff <(printf '%s\n' \
            '"\MicrosoftEdgeUpdateTaskMachineCore{8A2C6E1B-6F6F-4C5E-9D6B-0D2C7B3D2F11}","N/A","Ready"' \
            '"\Microsoft\Windows\Defrag\ScheduledDefrag","N/A","Ready"' \
            '"\MicrosoftEdgeUpdateTaskMachineUA{5B0F9B4A-7E2B-4A35-9B8F-0B1C9E6D7A22}","N/A","Ready"' \
            '"\microsoftedge lower case","N/A","Ready"') <(tr -d '\r' <"$state/tasks.csv")
    fi
}

check_webview() {
    if [ "$1" = removed ]; then
        check_gone "$ms/EdgeWebView/Application"
    else
        check_kept "$ms/EdgeWebView/Application/124.0.2478.80/msedgewebview2.exe"
    fi
}

# check_store_packages [POWERSHELL_CALLS]: the calls of one full run unless given.
# The end-of-life marks stood while each package was removed and are gone afterwards, with
# those an older run left; the deprovisioned marks and another package's mark stay.
check_store_packages() {
    local name mark
    for name in "${edge_packages[@]}"; do
        check_key_gone "$store\\EndOfLife\\$user_sid\\$name"
        check_key_gone "$store\\EndOfLife\\S-1-5-18\\$name"
        check_key_kept "$store\\Deprovisioned\\$name"
    done
    for mark in "${stale_end_of_life_marks[@]}"; do check_key_gone "$store\\$mark"; done
    check_key_kept "$store\\$decoy_end_of_life_mark"
    check "only the other package is left installed" \
        diff <(echo Microsoft.WindowsCalculator_11.2210.0.0_x64__8wekyb3d8bbwe) <(tr -d '\r' <"$state/packages.txt")
    check_calls powershell.calls "${1:-$(powershell_calls)}"
    check "each package's marks stood at each of its removal commands" diff -u \
        <(for name in "${edge_packages[@]}"; do printf '%s: in place\n' "$name" "$name"; done) \
        <(tr -d '\r' <"$state/marks.txt")
    check_powershell_environment
}

# What in_prefix plants in the program's own environment reached no PowerShell start: each got
# no COR_ variable, the system's module folder alone as PSModulePath (Wine's Windows folder is
# C:\windows; letter case aside) and a USERNAME that is not the planted one.
powershell_environment_faults() {
    tr -d '\r' <"$state/powershell.environment" | awk -F '\t' '
        {
            modules = ""; user = ""
            for (i = 2; i <= NF; i++) {
                name = substr($i, 1, index($i, "=") - 1); value = substr($i, index($i, "=") + 1)
                if (name ~ /^COR_/) print "start " NR ": " $i
                if (name == "PSModulePath") modules = value
                if (name == "USERNAME") user = value
            }
            if (tolower(modules) != "c:\\windows\\system32\\windowspowershell\\v1.0\\modules")
                print "start " NR ": PSModulePath=" modules
            if (user == "" || tolower(user) == "mallory") print "start " NR ": USERNAME=" user
        }'
}

check_powershell_environment() {
    local starts
    starts=$(grep -c . "$state/powershell.calls")
    check "each of the $starts PowerShell starts recorded its environment" \
        test "$(grep -c . "$state/powershell.environment")" = "$starts"
    check "no PowerShell start got the user's variables" diff /dev/null <(powershell_environment_faults)
}

# check_legacy_edge_seen FOUND: what the installer found of the old Edge's executable at each
# start (FOUND: "0 bytes" for the empty one the run makes, or the size of Windows 10's), and
# that the run left nothing of its own there.
check_legacy_edge_seen() {
    local calls
    calls=$(grep -c . "$state/setup.calls")
    check "the installer found the old Edge's executable at each of its $calls starts" diff -u \
        <(for _ in $(seq "$calls"); do echo "$1"; done) <(tr -d '\r' <"$state/setup.legacy")
}

# Every stand-in the run started recorded its current folder: the system folder each time,
# never the folder the program was started from (C:\ here), where a DLL could be planted.
check_children_started_in_system_folder() {
    local tool starts
    for tool in setup powershell schtasks takeown icacls msiexec netsh; do
        starts=$(grep -c . "$state/$tool.calls" 2>/dev/null || true)
        check "each of the $starts $tool starts recorded its current folder" \
            test "$(grep -c . "$state/$tool.folders" 2>/dev/null)" = "$starts"
    done
    check "every child started in the system folder" \
        diff /dev/null <(cat "$state"/*.folders | tr -d '\r' | grep -vix 'C:\\windows\\system32')
}

run_values() {
    in_prefix reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' | tr -d '\r' |
        sed -n 's/^    \([^ ]*\) .*/\1/p' | LC_ALL=C sort
}

forged_run_value_absent() {
    ! in_prefix reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v "$forged_run_value" >/dev/null 2>&1
}

check_autostart_removed() {
    check "only the decoy Run values are left" \
        diff <(printf '%s\n' OneDriveMicrosoftEdge microsoftEdgeAutoLaunch_lowercase | LC_ALL=C sort) <(run_values)
    check "the Run value named to forge lines is gone" forged_run_value_absent
    check_key_gone 'HKLM\SOFTWARE\Microsoft\Active Setup\Installed Components\{9459C573-B17A-45AE-9F64-1857B5D58CEE}'
    check_key_kept 'HKLM\SOFTWARE\Microsoft\Active Setup\Installed Components\{89820200-ECBD-11cf-8B85-00AA005B4383}'
    check_key_gone 'HKLM\SYSTEM\CurrentControlSet\Services\edgeupdate'
    check_key_gone 'HKLM\SYSTEM\CurrentControlSet\Services\edgeupdatem'
    check "only the decoy tasks are left" diff <(printf '%s\n' \
        '"\Microsoft\Windows\Defrag\ScheduledDefrag","N/A","Ready"' \
        '"\microsoftedge lower case","N/A","Ready"') <(tr -d '\r' <"$state/tasks.csv")
    local tasks=windows/system32/tasks
    check_gone "$tasks/MicrosoftEdgeUpdateTaskMachineCore{8A2C6E1B-6F6F-4C5E-9D6B-0D2C7B3D2F11}" \
        "$tasks/MicrosoftEdgeUpdateTaskMachineUA{5B0F9B4A-7E2B-4A35-9B8F-0B1C9E6D7A22}" \
        "$tasks/Microsoft/Edge/MicrosoftEdgeSync"
    check_kept "$tasks/microsoftEdgeLower" "$tasks/OtherMicrosoftEdge" "$tasks/MicrosoftEdgeFolder/keep.xml" \
        "$tasks/Microsoft/Windows/Defrag/ScheduledDefrag"
}

check_files_removed() {
    local programs="ProgramData/Microsoft/Windows/Start Menu/Programs" apps=windows/SystemApps name
    check_gone "$ms/Edge/Edge.dat" "users/alice/Desktop/edge.lnk" "users/alice/Desktop/Microsoft Edge.lnk" \
        "users/bob/Desktop/EDGE.LNK" "users/Public/Desktop/Microsoft Edge.lnk" "$programs/Microsoft Edge.lnk" \
        "$ms/Temp"
    check_kept vexmoor-canaries/edge.lnk "vexmoor-canaries/Microsoft Edge.lnk" vexmoor-canary-profile/Desktop/edge.lnk
    check_kept "users/alice/Desktop/edge notes.txt" "users/carol/Documents/edge.lnk" "users/desktop.ini" \
        "$programs/Microsoft Edge Beta.lnk" "$ms/Office/keep.txt"
    for name in "${system_executables[@]}"; do check_gone "windows/system32/$name"; done
    check_kept windows/system32/microsoftedgedevtools.exe windows/system32/MicrosoftEdgeUpper.EXE \
        windows/system32/MicrosoftEdgeHelper.dll windows/system32/NotMicrosoftEdge.exe
    if [ -n "${folder_link_dropped:-}" ]; then
        for name in "${system_app_folders[@]}"; do check_gone "$apps/${name//\\//}"; done
    else
        for name in "${system_app_folders[@]:1}"; do check_gone "$apps/${name//\\//}"; done
        # Wine cannot delete a link to a folder (it follows it and finds the target not empty), so
        # the folder holding one stays; all else in it goes, as rd /s /q removes what it can.
        check "only the link is left of $apps/${system_app_folders[0]}" \
            diff <(echo linked) <(ls -A "$c/$apps/${system_app_folders[0]}")
    fi
    check_gone "$apps/Microsoft.MicrosoftEdge_8wekyb3d8bbwe"
    check_kept "$apps/Contoso.Shell_cw5n1h2txyewy/keep.txt" "$apps/microsoft.microsoftedge.lower/keep.txt" \
        "$apps/Microsoft.Windows.Search_cw5n1h2txyewy/keep.txt" "vexmoor-link-target/precious.txt"
    check_calls takeown.calls "$(takeown_calls)" sorted
    check_calls icacls.calls "$(icacls_calls)" sorted
}

# Under WOW64: the 32-bit views' decoys are untouched, the store's marks are in the native view
# only, and every tool that ran was its 64-bit copy.
check_32bit_views_kept() {
    local wow='HKLM\SOFTWARE\WOW6432Node\Microsoft' name tool_bits
    for name in "${system_executables[@]}"; do check_kept "windows/syswow64/$name"; done
    [ ! -d "$c/windows/syswow64/tasks" ] ||
        check_kept "windows/syswow64/tasks/MicrosoftEdgeUpdateTaskMachineCore{8A2C6E1B-6F6F-4C5E-9D6B-0D2C7B3D2F11}"
    check_key_kept "$wow\Active Setup\Installed Components\{9459C573-B17A-45AE-9F64-1857B5D58CEE}"
    check_key_kept "$wow\Windows\CurrentVersion\Appx\AppxAllUserStore\Applications"
    check_key_gone "$wow\Windows\CurrentVersion\Appx\AppxAllUserStore\EndOfLife"
    check_key_gone "$wow\Windows\CurrentVersion\Appx\AppxAllUserStore\Deprovisioned"
    for name in powershell schtasks takeown icacls; do
        tool_bits=$(tr -d '\r' <"$state/$name.bits" 2>/dev/null | sort -u)
        check "$name ran, as its 64-bit copy only" test "$tool_bits" = 64
    done
}

# A run that ended early: the Run values, the tasks and their files are all still there.
check_autostart_kept() {
    check "all Run values are left" diff <(printf '%s\n' OneDriveMicrosoftEdge microsoftEdgeAutoLaunch_lowercase \
        "${edge_run_values[@]}" | LC_ALL=C sort) <(run_values)
    check "no task was deleted" test ! -e "$state/schtasks.calls"
    check_kept "windows/system32/tasks/MicrosoftEdgeUpdateTaskMachineCore{8A2C6E1B-6F6F-4C5E-9D6B-0D2C7B3D2F11}" \
        "windows/system32/tasks/Microsoft/Edge/MicrosoftEdgeSync"
}

# A run that ended before the services: they, their keys and every file and folder that the
# later steps remove are all still there, and no tool of those steps was started.
check_later_steps_kept() {
    local programs="ProgramData/Microsoft/Windows/Start Menu/Programs" name
    check_key_kept 'HKLM\SYSTEM\CurrentControlSet\Services\edgeupdate'
    check_key_kept 'HKLM\SYSTEM\CurrentControlSet\Services\edgeupdatem'
    check_key_kept 'HKLM\SOFTWARE\WOW6432Node\Microsoft\Edge'
    check_kept "$ms/Edge/Edge.dat" "users/alice/Desktop/edge.lnk" "users/Public/Desktop/Microsoft Edge.lnk" \
        "$programs/Microsoft Edge.lnk" "$ms/Temp/EU1A2B.tmp/MicrosoftEdgeUpdateSetup.exe"
    for name in "${system_executables[@]}"; do check_kept "windows/system32/$name"; done
    for name in "${system_app_folders[@]}"; do check_kept "windows/SystemApps/${name//\\//}"; done
    check "neither takeown nor icacls was started" test ! -e "$state/takeown.calls" -a ! -e "$state/icacls.calls"
}

// The resource directory: a folder of this process's own that holds the copies of the Edge
// installers a run takes from the PC, made when a run first needs one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/program_data/folder_rules.h"
#include "platform/win32/handles.h"
#include "removal/made_record.h"

namespace vexmoor::app {

// %ProgramData%\Vexmoor-<GUID>, made fresh (never an existing folder) with access for
// Administrators and SYSTEM only. The installers run elevated from here, so no unprivileged
// process may put another program in their place. It also keeps the run's record of what it made
// for them elsewhere, a note (an empty file) for each part while it stands: held by this instance,
// no other one reads them; left behind by one that could not end normally, the next run does.
class ResourceFolder final : public MadeRecord {
public:
    // may_sweep: the rule for the folders earlier instances left (folder_rules.h); tests put
    // another in its place where Wine cannot show an owner.
    explicit ResourceFolder(std::function<bool(const LeftoverFolder&)> may_sweep = vexmoor::may_sweep)
        : may_sweep_(std::move(may_sweep))
    {
    }
    ~ResourceFolder() { remove(); }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // Copies the installer at the path the run names into the folder under name and gives the
    // copy's path. The installer is read through a handle opened on it as itself, and its owner is
    // read through that handle: an installer that cannot be opened (a user's program holds it
    // sharing nothing, or an oplock on it), a link or a folder in its place, or an owner other
    // than SYSTEM, Administrators, TrustedInstaller or the account this program runs as, gives
    // nothing, and nothing is made. While it is compared and copied, a shared lock over all of it
    // keeps anyone from locking a range of it: one whose lock cannot be had at once (a user's
    // program locks a range already), or that any read fails on, gives nothing, and what was
    // copied of it goes. The first copy makes the folder. A copy that holds the same bytes
    // already is left as it is: an installer started from it in an earlier run may still be
    // running. Throws RunError when the folder or the copy cannot be made or written.
    std::optional<std::string> copy_in(const std::string& installer, const std::string& name);

    // Removes the copies and the folder through the folder's handle. A copy an installer still
    // runs from stays, and the folder with it, until a later run's sweep: nothing is left for
    // Windows to delete by path at the next restart, where a user may have put a link meanwhile.
    // So does a note that was not forgotten, for the next run. Nothing when there is no folder.
    void remove();

    // Sweeps the folders that earlier instances left under ProgramData (a crash, the power cut,
    // the time limit, an installer still running at their end): only folders named as this
    // program names them, owned by Administrators or SYSTEM, holding nothing but installer copies
    // and notes, that no running instance holds (see leftover_sweep.h). Gives what their notes
    // named. A run does this first, before it makes anything.
    std::vector<Made> take_left_by_ended_runs() override;
    // A note in this folder, made (with the folder) if there is none.
    void note(Made what) override;
    void forget(Made what) override;

private:
    void make();

    std::function<bool(const LeftoverFolder&)> may_sweep_;

    std::wstring folder_;
    // The folder, held from its making as private_folders.h says, so that another instance's
    // sweep of leftovers passes it by.
    win32::UniqueHandle held_;
};

}  // namespace vexmoor::app

// MainWindowController: the project operations of the window (open, save, save as a copy,
// build, import, close) with their questions. A new project (project_create) is made through
// the component host interface, in mainwindowcontroller.cpp.
#include "mainwindowcontroller.h"

#include "changelog.h"
#include "changelog/changelogeditorcomponent.h"
#include "changelog/changelogeditordialog.h"
#include "confighandler.h"
#include "constants.h"
#include "errors.h"
#include "mainwindow.h"
#include "packagecheck.h"
#include "packagecheck/packagecheckdialog.h"
#include "scripttree/scripttreedialog.h"
#include "startup/startupdialog.h"
#include "tools.h"

#include <QCryptographicHash>
#include <QDataWidgetMapper>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <memory>
#include <stdexcept>
#include <utility>

namespace kyt {

namespace {
ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}
QString lastComponent(const QString& path) {
    return QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(path))).fileName();
}
} // namespace

// Clears the two flags only after the backend is reset. With _active_project false, a save writes
// nothing and an import skips the close question.
void MainWindowController::reset_state() {
    logger().debug(QStringLiteral("Reset main window"));
    reset_backend();
    _modelDataChanged = false;
    _active_project = false;
}

void MainWindowController::submit_pending_edits() {
    // Text still in a focused field has not reached the models yet: it counts as an edit.
    if (m_window && _active_project)
        m_window->submit_pending_edits();
    // The changelog editor maps its fields through a data mapper. submit writes what its widgets
    // hold into its model, and only a visible editor is submitted.
    if (chLogEditorWindow && chLogEditorWindow->isVisible())
        chLogEditorWindow->datamapper()->submit();
}

// Returns false, leaving everything open, when the user refuses to drop changes, and every caller
// stops then. With showStartup the startup dialog is presented after the reset.
bool MainWindowController::project_close(bool showStartup) {
    submit_pending_edits();
    if (_modelDataChanged) {
        const MsgAnswer answer = msgbox(
            QCoreApplication::translate(
                "mainController", "There are possibly unsaved changes! Are you sure you want to continue?"),
            MsgEnum::MS_QUEST_YESNO);
        if (!answer.yes) {
            logger().debug(QStringLiteral("Unsaved changed have not been ignored."));
            return false;
        }
    }
    if (treedlg)
        treedlg->close();
    // Findings of the closed package would point nowhere.
    if (checkdlg) {
        // An empty package name makes the dialog show "not checked yet" instead of a summary of
        // the closed package.
        checkdlg->set_findings({}, QString());
        checkdlg->close();
    }
    // The editor's edits go with the project (the question above covered them).
    if (chLogEditorWindow) {
        chLogEditorWindow->allowClose();
        chLogEditorWindow->close();
    }
    // The window is told the folder before reset_state runs.
    if (m_window)
        m_window->set_current_project(m_controlData->projectfolder());
    reset_state();
    if (showStartup && m_startup)
        m_startup->present();
    return true;
}

// Fingerprint of <project>/VESK/control: size, modification time and the SHA-256 of its content. A
// missing or unreadable file gives a default-constructed stamp with none of these set.
MainWindowController::FileStamp MainWindowController::control_file_stamp() const {
    FileStamp stamp;
    const QString path = Helper::concat_path_native(
        Helper::concat_path_native(m_controlData->projectfolder(), QStringLiteral("VESK")),
        QStringLiteral("control"));
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists() || !file.open(QIODevice::ReadOnly))
        return stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData with a device reads the file to its end, so the whole content is hashed.
    hash.addData(&file);
    stamp.hash = hash.result();
    return stamp;
}

// Called after each successful load and save, so the stamp describes the file as this window last
// read or wrote it.
void MainWindowController::remember_control_file() {
    m_controlStamp = control_file_stamp();
}

// Returns true when the file still matches the stamp or the user agrees to overwrite it. Every
// other path returns false, and the caller must not save then. Both questions default to No.
bool MainWindowController::confirm_overwrite() {
    if (control_file_stamp() == m_controlStamp)
        return true;
    logger().warning(QStringLiteral("Control file changed on disk since it was read: ") +
                     m_controlData->projectfolder());
    const MsgAnswer overwrite =
        msgbox(QCoreApplication::translate(
                   "mainController", "The control file was changed by another program since it was opened.@@"
                                     "Overwrite it with what this window shows?"),
               MsgEnum::MS_QUEST_YESNO, nullptr, DEFAULT_NO);
    if (overwrite.yes)
        return true;
    const MsgAnswer reload =
        msgbox(QCoreApplication::translate("mainController",
                                           "Reload the changed file? The edits in this window are dropped."),
               MsgEnum::MS_QUEST_YESNO, nullptr, DEFAULT_NO);
    if (reload.yes) {
        // The folder is taken before the close resets the state. The changed flag is cleared so
        // project_close does not ask again about edits the user just chose to drop, and the
        // project is read back from disk without the startup dialog.
        const QString folder = m_controlData->projectfolder();
        _modelDataChanged = false;
        if (project_close(false))
            project_load(folder);
    } else {
        logger().info(
            QStringLiteral("Save cancelled: the changed control file and the window's edits are kept."));
    }
    return false;
}

// Only ValidationError is caught here; any other exception from update_backend_data reaches the
// caller. Returns false once save_failed has reported the message.
bool MainWindowController::apply_models_to_backend() {
    try {
        update_backend_data();
        return true;
    } catch (const ValidationError& e) {
        // A field or row the product data refuses (an empty version, a line a text may not
        // hold): nothing is written, the models keep what was typed.
        save_failed(e.message());
        return false;
    }
}

// The steps run in a fixed order: editor edits, models into backend data, the on-disk check, then
// the write. Each early return leaves the changed flag set, so a later close still asks.
void MainWindowController::project_save() {
    // Without an open project (none yet, or one that failed to load) there is nothing to
    // write, and no folder it would belong to.
    if (!_active_project || m_dataLoaded != true) {
        logger().warning(QStringLiteral("Save without an open project: nothing written."));
        return;
    }
    // An open changelog editor is part of what the user sees and saves: its edits go in
    // first; a rejected entry stops the save (the editor names it).
    const bool editorOpen = chLogEditor && chLogEditorWindow && chLogEditorWindow->isVisible();
    if (editorOpen && !chLogEditor->apply_edits()) {
        logger().warning(QStringLiteral("Project not saved: the changelog editor holds a rejected entry."));
        return;
    }
    if (!apply_models_to_backend() || !confirm_overwrite())
        return;
    save_backend();
    // The new stamp is taken only after a successful write; otherwise the next save would see this
    // window's own file as changed by another program.
    if (m_dataSaved == true)
        remember_control_file();
    // The editor shows what was saved (a save may add an entry of its own).
    if (editorOpen && m_dataSaved == true)
        chLogEditor->reload();
    if (m_dataSaved == true)
        _modelDataChanged = false;
}

// A save is tried first when anything changed, and the build goes on only when that save cleared
// the changed flag.
void MainWindowController::project_build() {
    submit_pending_edits();
    if (_modelDataChanged) {
        project_save();
        // A refused save (a rejected changelog entry) must not build the old control file.
        if (_modelDataChanged)
            return;
    }
    // Any setting but the exact string "False" keeps the check on, so an empty or unknown value
    // checks too.
    if (cfg().check_on_build() != QLatin1String("False")) {
        // Before a build the product list already read serves; F7 reads it anew.
        const CheckFindings findings = do_check(false);
        // Only errors stop the build for a question; warnings and notes alone neither stop it nor
        // open the findings here.
        const int errors = packagecheck::count(findings, CheckSeverity::Error);
        if (errors > 0) {
            show_check_findings(findings);
            const MsgAnswer answer =
                msgbox(QCoreApplication::translate(
                           "mainController", "The package check found %1 errors (see the findings list).@@"
                                             "Build the package anyway?")
                           .arg(errors),
                       MsgEnum::MS_QUEST_YESNO, nullptr, DEFAULT_NO);
            if (!answer.yes)
                return;
        }
    }
    // This last question is asked even after the user chose to build despite errors.
    const MsgAnswer answer = msgbox(QCoreApplication::translate("mainController", "Start packeting process?"),
                                    MsgEnum::MS_QUEST_YESNO);
    if (answer.yes)
        do_build();
}

// The inner block scopes a unique_ptr whose deleter sets m_loading back to false. The flag drops
// even if load_backend throws, and the exception then leaves this method before any line below
// runs.
void MainWindowController::project_load(const QString& project) {
    {
        // A check asked for from a box during the load runs once the project is open.
        m_loading = true;
        const std::unique_ptr<bool, void (*)(bool*)> loaded(&m_loading, [](bool* b) { *b = false; });
        load_backend(project);
    }
    // Anything but true counts as a failed load and brings the startup dialog back.
    if (m_dataLoaded != true) {
        if (m_startup)
            m_startup->present();
    } else {
        _active_project = true;
        remember_control_file();
        get_package_logos();
        if (m_startup)
            m_startup->dismiss();
    }
    // projectLoaded is emitted after a failed load too, with whatever folder the control data then
    // holds.
    emit projectLoaded(m_controlData->projectfolder());
    // std::exchange returns the request and clears it in one step, so a check asked for during the
    // load runs once, whether or not the load succeeded.
    if (std::exchange(m_checkAfterLoad, false))
        check_package();
}

// Repeated division by 1024 picks the binary prefix: 1536 gives "1.5KiB", 500 gives "500.0B".
// Negative values skip the loop and keep the plain "B".
QString MainWindowController::size_text(qint64 bytes) {
    static const QStringList prefixes = {QString(),
                                         QStringLiteral("Ki"),
                                         QStringLiteral("Mi"),
                                         QStringLiteral("Gi"),
                                         QStringLiteral("Ti"),
                                         QStringLiteral("Pi"),
                                         QStringLiteral("Ei"),
                                         QStringLiteral("Zi")};
    double value = static_cast<double>(bytes);
    int divisions = 0;
    while (value >= 1024.0) {
        value /= 1024.0;
        ++divisions;
    }
    const QString prefix = divisions < prefixes.size() ? prefixes.at(divisions) : QStringLiteral("Yi");
    return QString::number(value, 'f', 1) + prefix + QLatin1Char('B');
}

// The copy is made from the in-memory control data, so the edits reach it without the current
// project being saved; the current project's files stay as they were.
void MainWindowController::project_copy(const QString& destination) {
    logger().info(QStringLiteral("Create new project from current: ") + destination);
    // The copy is what the window shows: typed text and an open changelog editor's edits
    // go in first, as for a save.
    submit_pending_edits();
    const bool editorOpen = chLogEditor && chLogEditorWindow && chLogEditorWindow->isVisible();
    if (editorOpen && !chLogEditor->apply_edits()) {
        logger().warning(QStringLiteral("Project not copied: the changelog editor holds a rejected entry."));
        return;
    }
    if (!apply_models_to_backend())
        return;
    if (refuse_development_root(destination))
        return;
    // A copy into the project itself would copy its own output again and again.
    // Links resolved in the part of the path that exists.
    const auto resolved = [](const QString& path) {
        QString rest;
        QString existing = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
        while (!QFileInfo::exists(existing) && existing != QLatin1String("/") && !existing.isEmpty()) {
            rest = QLatin1Char('/') + QFileInfo(existing).fileName() + rest;
            existing = QFileInfo(existing).path();
        }
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
    };
    const QString sourceFolder = resolved(m_controlData->projectfolder());
    const QString targetFolder = resolved(destination);
    // The slash added to the prefix keeps a sibling such as /p/proj2 from counting as inside
    // /p/proj. The test is skipped when no project folder is set.
    if (!m_controlData->projectfolder().isEmpty() &&
        (targetFolder == sourceFolder || targetFolder.startsWith(sourceFolder + QLatin1Char('/')))) {
        const QString text = QCoreApplication::translate(
            "mainController", "The destination folder is the current project or lies inside it. Please "
                              "choose a folder outside of the project.");
        logger().error(text + QStringLiteral(" ") + destination);
        msgbox(text, MsgEnum::MS_ERR);
        return;
    }
    const QString newClientData = Helper::concat_path_native(destination, QStringLiteral("CLIENT_DATA"));
    // This is tested before anything is written, so a refused destination gets no files at all.
    if (QFileInfo(newClientData).isDir()) {
        const QString text = QCoreApplication::translate(
            "mainController", "CLIENT_DATA subdirectory in destination folder detected. This is not "
                              "allowed for security reason!");
        logger().error(text);
        msgbox(text, MsgEnum::MS_ERR);
        return;
    }
    bool overlayShown = false;
    try {
        std::unique_ptr<ControlFileData> copy = m_controlData->deepcopy();
        create_project_paths(destination);
        // The id is the destination folder name with spaces turned into underscores: "/dev/my
        // proj" gives "my_proj".
        QString id = lastComponent(destination);
        id.replace(QLatin1Char(' '), QLatin1Char('_'));
        copy->set_id(id);
        copy->set_projectfolder(destination);
        ChangelogEntry entry(copy->id());
        // The copy's changelog gets an entry naming the source package. Its version reads
        // "(product-package)", e.g. "(4.2-1)" for product version 4.2 and package version 1.
        entry.set_version(QLatin1Char('(') + copy->productversion() + QLatin1Char('-') +
                          copy->packageversion() + QLatin1Char(')'));
        entry.set_status(CHLOG_STATI.first());
        entry.set_urgency(changelog_block_marker() + CHLOG_URGENCIES.first());
        entry.set_text(QLatin1Char('\n') + QStringLiteral("Project copied from: ") +
                       m_controlData->packagename() + changelog_footer());
        copy->changelog_append(entry);

        emit processingStarted();
        overlayShown = true;
        bool saved = false;
        // save_data reports success only through the dataSaved signal. saved stays false unless
        // the signal arrives before save_data returns, and that counts as a failure. The
        // connection ends with copy at the end of the try block, so the lambda never outlives the
        // local it writes.
        connect(copy.get(), &ControlFileData::dataSaved, this, [&saved](bool ok) { saved = ok; });
        copy->save_data();
        if (!saved) {
            emit processingEnded(false);
            overlayShown = false;
            save_failed(destination);
            return;
        }

        const QString oldClientData =
            Helper::concat_path_native(m_controlData->projectfolder(), QStringLiteral("CLIENT_DATA"));
        QStringList files;
        qint64 total = 0;
        // Hidden and system files are listed too, and their sizes are summed for the question
        // below.
        QDirIterator it(oldClientData, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << it.next();
            total += it.fileInfo().size();
        }
        // With no files the step is never used; the copy, the re-open and the end of the
        // overlay still happen.
        const double step = files.isEmpty() ? 0.0 : 100.0 / files.size();
        const MsgAnswer answer =
            msgbox(QCoreApplication::translate("mainController", "Copy files now? This can't be canceled.") +
                       QStringLiteral("\n\n") + QCoreApplication::translate("mainController", "Total: ") +
                       QString::number(files.size()) + QLatin1Char('\n') + size_text(total),
                   MsgEnum::MS_QUEST_YESNO);
        // Answering No keeps the new project without client data; the overlay still ends with
        // success and the copy is still opened.
        if (answer.yes) {
            logger().info(QStringLiteral("Copying files"));
            // Anything already in the target CLIENT_DATA is removed first. Failures are collected
            // and logged once at the end, and no single failure stops the copy.
            QDir(newClientData).removeRecursively();
            QStringList errors;
            const QDir source(oldClientData);
            if (!QDir().mkpath(newClientData))
                errors << QStringLiteral("%1: cannot create folder").arg(newClientData);
            // Folders first, so that empty ones are copied too.
            QDirIterator dirs(oldClientData, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                              QDirIterator::Subdirectories);
            while (dirs.hasNext()) {
                const QString target = QDir(newClientData).filePath(source.relativeFilePath(dirs.next()));
                if (!QDir().mkpath(target))
                    errors << QStringLiteral("%1: cannot create folder").arg(target);
            }
            for (const QString& file : qAsConst(files)) {
                const QString relative = source.relativeFilePath(file);
                const QString target = QDir(newClientData).filePath(relative);
                logger().debug(QStringLiteral("Copying to destination file: ") + target);
                // The status line shows the target with the new CLIENT_DATA prefix cut off.
                emit msgSend(QStringLiteral("CLIENT_DATA: ") + target.mid(newClientData.size()));
                emit progressChanged(step);
                const QString error = Helper::copy_file_keeping_attributes(file, target);
                if (!error.isEmpty())
                    errors << error;
            }
            if (!errors.isEmpty())
                logger().error(QStringLiteral("Directory not copied. Error: ") +
                               errors.join(QStringLiteral("; ")));
        }
        emit processingEnded(true);
        overlayShown = false;
        // The edits went into the copy, which is opened from where it was written.
        _modelDataChanged = false;
        // With the flag cleared project_close asks nothing and shows the startup dialog, which the
        // successful load of the copy dismisses again.
        if (!project_close(true))
            return;
        project_load(destination);
    } catch (const std::exception& e) {
        // The overlay is ended only if it was started, so a failure in deepcopy or
        // create_project_paths sends no unmatched end.
        if (overlayShown)
            emit processingEnded(false);
        logger().error(QStringLiteral("Project could not be copied and re-opened."));
        logger().debug(QString::fromUtf8(e.what()));
    }
}

void MainWindowController::package_import(const QString& packagefile) {
    logger().debug(QStringLiteral("Importing package"));
    // An open project is closed first, with its unsaved-changes question; refusing it cancels the
    // import before anything is imported.
    if (_active_project) {
        if (!project_close(true))
            return;
        reset_state();
    }
    const QString file = lastComponent(packagefile);
    // The product folder name is the file name up to the last underscore: "my_prod_1.0-2.ext"
    // gives "my_prod".
    const int underscore = file.lastIndexOf(QLatin1Char('_'));
    // A name without "_" stands for itself (minus the package extension).
    QString product = underscore >= 0 ? file.left(underscore) : QFileInfo(file).completeBaseName();
    // The imported project is expected in the development folder under that name, and this folder
    // is loaded after the import.
    const QString folder = Helper::concat_path_native(cfg().dev_dir(), product);
    if (m_startup)
        m_startup->dismiss();
    do_import(packagefile);
    // Success is read from EXITCODE after do_import returns. On failure the startup dialog comes
    // back only when no project is open.
    if (EXITCODE != RET_OK) {
        logger().error(QStringLiteral("Package import unsuccessful!"));
        if (m_startup && !_active_project)
            m_startup->present();
        return;
    }
    // project_load handles a failed load itself; the catch covers exceptions thrown out of it.
    try {
        project_load(folder);
    } catch (const std::exception&) {
        logger().error(QStringLiteral("Imported package could not be opened!"));
        if (m_startup && !_active_project)
            m_startup->present();
    }
}

// Only files directly in CLIENT_DATA are looked at, not its subfolders. A logo is a file whose
// name starts with the project id and ends in .png, .gif, .jpg or .jpeg. Both tests are
// case-sensitive, so "ID.PNG" is not found. The list is emitted even when empty.
void MainWindowController::get_package_logos() {
    logger().debug(QStringLiteral("Trying to find project logos..."));
    const QDir clientData(
        Helper::concat_path_native(m_controlData->projectfolder(), QStringLiteral("CLIENT_DATA")));
    const QString id = m_controlData->id();
    QStringList found;
    for (const QString& name : clientData.entryList(QDir::Files)) {
        if (!name.startsWith(id))
            continue;
        for (const char* ext : {".png", ".gif", ".jpg", ".jpeg"})
            if (name.endsWith(QLatin1String(ext))) {
                const QString path = clientData.filePath(name);
                if (!found.contains(path))
                    found << path;
                break;
            }
    }
    emit projectImageLoaded(found);
}

} // namespace kyt

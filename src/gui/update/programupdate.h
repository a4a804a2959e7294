// The program update check of the main window: the version file of the update service, the
// download of files over HTTP(S) (optionally through an authenticating proxy) and the
// updater that is started when the program quits. The main window controller owns one and
// forwards its download_file, update_check and quit step to it.
#pragma once

#include "logging.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTemporaryDir;
class QWidget;

namespace kyt {

class ComponentHost;

class ProgramUpdate : public QObject {
    Q_OBJECT
public:
    // Logs as the main window controller, whose operations these are.
    KYT_LOGGER("Kyt.controller.main.MainWindowController")

    explicit ProgramUpdate(ComponentHost* host, QObject* parent = nullptr);
    ~ProgramUpdate() override;

    // Saves the file at url into folder (a private folder below the system's temporary folder
    // when folder is empty) and returns its full path; absent when the address could not be
    // opened, the server answered with an error status or the transfer broke off.
    std::optional<QString> download_file(const QString& url, const QString& folder = QString());
    // Looks for a newer program version and offers to download its updater.
    void update_check();

    // Set while a download body is being received; quitting is refused meanwhile.
    bool _download_in_progress() const { return m_downloadInProgress; }
    // Path of a downloaded updater to be started at quit; empty when none is pending.
    const QString& _run_updater() const { return m_runUpdater; }
    void set_run_updater(const QString& path) { m_runUpdater = path; }
    // Tests: pretend a download is running.
    void set_download_in_progress(bool v) { m_downloadInProgress = v; }

    // The last step of the quit sequence: starts the pending updater when its code signature
    // verifies (Windows only; elsewhere downloaded files are never run). True when started.
    bool start_pending_updater();

    // "a.b.c" against "x.y.z": -1 older, 0 equal, 1 newer (digit runs compare as numbers).
    static int compare_versions(const QString& a, const QString& b);
    // The address of the version file: UPDATER_URL() + "/version.ini".
    static QString versionFileUrl();

    // Seam for tests: the folder chooser (parent, caption, start folder) -> chosen folder or
    // empty when cancelled. Defaults to the platform's folder dialog.
    using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
    void set_folder_chooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // Seconds without any data after which a stalled transfer is given up (0: never).
    void set_stall_timeout(int seconds) { m_stallTimeout = seconds; }
    // The private folder that takes downloads without a destination (created on first use).
    QString temporaryFolder();

signals:
    // Progress increment in percent of one received block (known size only).
    void progressChanged(double percent);
    void processingEnded(bool ok);

private:
    void status(const QString& text);
    QString downloadStartFolder() const;

    ComponentHost* m_host;
    QNetworkAccessManager* m_nam = nullptr;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    FolderChooser m_chooseFolder;
    bool m_downloadInProgress = false;
    bool m_busy = false;
    int m_stallTimeout = 120;
    QString m_runUpdater;
};

} // namespace kyt

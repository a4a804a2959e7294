/*
 * Implements the platform layer. On Windows each method calls the system's networking, registry,
 * installer, trust or process functions. On other systems the same methods return nullopt, an
 * empty list, 0, false or code 1 with a message, or do nothing. Helpers turn QStrings into
 * wide-character pointers, turn system error codes into DriveResult values carrying the system's
 * message text, and close installer handles when they leave scope. platform() returns the
 * replacement installed with setPlatform when there is one, and otherwise a function-local real
 * Platform.
 */
#include "mapdrive.h"

#include "constants.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <winnetwk.h>
#include <msi.h>
#include <msiquery.h>
#include <softpub.h>
#include <wintrust.h>
// clang-format on

#include <vector>
#endif

namespace kyt {

#ifdef Q_OS_WIN
namespace {

// Points into the QString's own UTF-16 buffer, which matches wchar_t on Windows. The pointer is
// valid only while that QString lives unchanged; a temporary argument lasts to the end of the
// enclosing call expression.
const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// The system's message text for an error code, without the trailing line break.
QString systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // ALLOCATE_BUFFER makes the system allocate the text and store its address through the pointer
    // passed, which is why that buffer is later freed with LocalFree. For an unknown code the text
    // stays empty, and trimmed() strips the trailing CRLF.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text;
    if (length && buffer)
        text = QString::fromWCharArray(buffer, int(length)).trimmed();
    if (buffer)
        LocalFree(buffer);
    return text;
}

DriveResult driveResult(DWORD code) {
    // NO_ERROR yields code 0 and an empty message.
    if (code == NO_ERROR)
        return {};
    return {int(code), systemMessage(code)};
}

// Closes an installer handle when it leaves scope.
struct MsiHandle {
    // 0 means no handle is held.
    MSIHANDLE h = 0;
    // Locals are destroyed in reverse order, so in msiProperty the row, parameters and view close
    // before the database.
    ~MsiHandle() {
        if (h)
            MsiCloseHandle(h);
    }
};

} // namespace
#endif

QString Platform::name() const {
#if defined(Q_OS_WIN)
    return QStringLiteral("win32");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("darwin");
#else
    return QStringLiteral("linux");
#endif
}

std::optional<QStringList> Platform::subdirectories(const QString& folder) const {
#ifdef Q_OS_WIN
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
#else
    Q_UNUSED(folder);
    return std::nullopt;
#endif
}

std::optional<QString> Platform::msiProperty(const QString& msiPath, const QString& property) const {
#ifdef Q_OS_WIN
    MsiHandle db;
    if (MsiOpenDatabaseW(wide(QDir::toNativeSeparators(msiPath)),
                         reinterpret_cast<LPCWSTR>(MSIDBOPEN_READONLY), &db.h) != ERROR_SUCCESS)
        return std::nullopt;
    MsiHandle view;
    // The name is bound as a parameter, never pasted into the query.
    if (MsiDatabaseOpenViewW(db.h, L"SELECT `Value` FROM `Property` WHERE `Property` = ?", &view.h) !=
        ERROR_SUCCESS)
        return std::nullopt;
    MsiHandle params;
    // One field, for the single '?' in the query; a 0 handle means creation failed.
    params.h = MsiCreateRecord(1);
    if (!params.h || MsiRecordSetStringW(params.h, 1, wide(property)) != ERROR_SUCCESS ||
        MsiViewExecute(view.h, params.h) != ERROR_SUCCESS)
        return std::nullopt;
    MsiHandle row;
    // A property with no matching row makes the fetch fail, which yields nullopt.
    if (MsiViewFetch(view.h, &row.h) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD length = 0;
    wchar_t empty[1] = {0};
    // The first call passes a buffer length of 0 only to learn the value's length without its
    // terminator, returned as ERROR_MORE_DATA. For "ABC", length becomes 3, the vector gets 4
    // slots, and the second call fills them and sets length back to 3.
    UINT rc = MsiRecordGetStringW(row.h, 1, empty, &length);
    if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<wchar_t> value(length + 1, 0);
    length = DWORD(value.size());
    if (MsiRecordGetStringW(row.h, 1, value.data(), &length) != ERROR_SUCCESS)
        return std::nullopt;
    MsiViewClose(view.h);
    return QString::fromWCharArray(value.data(), int(length));
#else
    Q_UNUSED(msiPath);
    Q_UNUSED(property);
    return std::nullopt;
#endif
}

quint32 Platform::logicalDrives() const {
#ifdef Q_OS_WIN
    return quint32(GetLogicalDrives());
#else
    return 0;
#endif
}

QStringList Platform::rememberedConnections() const {
    QStringList names;
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Network", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    // length must be reset each pass because the call overwrites it. A name longer than the buffer
    // (ERROR_MORE_DATA) is skipped; any other error ends the walk.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = DWORD(sizeof(name) / sizeof(name[0]));
        const LONG rc = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_SUCCESS)
            names << QString::fromWCharArray(name, int(length));
        else if (rc != ERROR_MORE_DATA)
            break;
    }
    RegCloseKey(key);
#endif
    return names;
}

QStringList Platform::availableDriveLetters() const {
    // Tests on name() rather than the compile target, so a replacement reporting "win32" goes
    // through its own logicalDrives and rememberedConnections.
    if (name() != QLatin1String("win32"))
        return {};
    return freeDriveLetters(logicalDrives(), rememberedConnections());
}

// For example, mask 0xC (C and D in use) with remembered {"z", "Net1"} sets bit 25 for z, ignores
// "Net1", and yields A, B and E through Y. Mask bits above 25 are never examined.
QStringList Platform::freeDriveLetters(quint32 mask, const QStringList& remembered) {
    for (const QString& entry : remembered) {
        // A subkey named after a drive letter ("Z" or "z"); anything else takes no letter.
        const QString letter = entry.trimmed().toUpper();
        if (letter.size() == 1 && letter.at(0) >= QLatin1Char('A') && letter.at(0) <= QLatin1Char('Z'))
            mask |= 1u << (letter.at(0).unicode() - 'A');
    }
    QStringList free;
    for (int bit = 0; bit < 26; ++bit)
        if (!(mask & (1u << bit)))
            free << QString(QLatin1Char(char('A' + bit)));
    return free;
}

DriveResult Platform::mapDrive(const QString& drive, const QString& share, const QString& user,
                               const QString& password) {
#ifdef Q_OS_WIN
    // Named copies keep the UTF-16 buffers behind the wide pointers alive for the call.
    QString local = drive, remote = share;
    NETRESOURCEW resource{};
    resource.dwType = RESOURCETYPE_DISK;
    resource.lpLocalName = const_cast<wchar_t*>(wide(local));
    resource.lpRemoteName = const_cast<wchar_t*>(wide(remote));
    resource.lpProvider = nullptr;
    // Empty texts mean "the current user's credentials" (null), not an empty password.
    const DWORD rc = WNetAddConnection2W(&resource, password.isEmpty() ? nullptr : wide(password),
                                         user.isEmpty() ? nullptr : wide(user), CONNECT_UPDATE_PROFILE);
    return driveResult(rc);
#else
    Q_UNUSED(drive);
    Q_UNUSED(share);
    Q_UNUSED(user);
    Q_UNUSED(password);
    return {1, QStringLiteral("Network drives are only available on Windows")};
#endif
}

DriveResult Platform::unMapDrive(const QString& drive) {
#ifdef Q_OS_WIN
    // Passing FALSE as the force flag is why open files make the removal fail instead of closing
    // them.
    return driveResult(WNetCancelConnection2W(wide(drive), CONNECT_UPDATE_PROFILE, FALSE));
#else
    Q_UNUSED(drive);
    return {1, QStringLiteral("Network drives are only available on Windows")};
#endif
}

void Platform::hideConsole() {
#ifdef Q_OS_WIN
    if (HWND console = GetConsoleWindow())
        ShowWindow(console, SW_HIDE);
#endif
}

void Platform::showConsole() {
#ifdef Q_OS_WIN
    if (HWND console = GetConsoleWindow())
        ShowWindow(console, SW_SHOWNORMAL);
#endif
}

bool Platform::verifySignature(const QString& path, QString* error) const {
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = wide(native);
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // The verify step keeps state that the CLOSE call below releases. Its result is saved first,
    // and the second call's result is ignored.
    const LONG rc = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (rc == ERROR_SUCCESS)
        return true;
    if (error)
        *error =
            QStringLiteral("0x%1 %2").arg(quint32(rc), 8, 16, QLatin1Char('0')).arg(systemMessage(DWORD(rc)));
    return false;
#else
    Q_UNUSED(path);
    if (error)
        *error = QStringLiteral("Code signatures can only be verified on Windows");
    return false;
#endif
}

bool Platform::startDetached(const QString& program, QString* error) {
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(QFileInfo(program).absoluteFilePath());
    // CreateProcessW may write into the command line: give it a copy of its own.
    std::vector<wchar_t> commandLine;
    // The path is quoted so that a folder with spaces stays one command-line argument. The vector
    // gets one extra zero because toWCharArray adds no terminator.
    const QString quoted = QLatin1Char('"') + native + QLatin1Char('"');
    commandLine.resize(size_t(quoted.size()) + 1, 0);
    quoted.toWCharArray(commandLine.data());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // DETACHED_PROCESS starts the program without a console.
    if (!CreateProcessW(wide(native), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &info)) {
        if (error)
            *error = systemMessage(GetLastError());
        return false;
    }
    // The handles are closed at once; the process keeps running and is never waited on.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
#else
    Q_UNUSED(program);
    if (error)
        *error = QStringLiteral("Downloaded programs are not started on this system");
    return false;
#endif
}

std::optional<QString> Platform::scriptInterpreter() const {
    // Present only on Windows and only when KYT_TROVA_NT names an existing file.
    if (name() != QLatin1String("win32") || !QFileInfo(KYT_TROVA_NT).isFile())
        return std::nullopt;
    return KYT_TROVA_NT;
}

namespace {
// Holds the replacement without owning it; the caller keeps it alive until setPlatform(nullptr).
Platform*& current() {
    static Platform* p = nullptr;
    return p;
}
} // namespace

Platform& platform() {
    static Platform real;
    // The real layer is built on first use and is returned whenever no replacement is set.
    return current() ? *current() : real;
}

void setPlatform(Platform* replacement) {
    current() = replacement;
}

} // namespace kyt

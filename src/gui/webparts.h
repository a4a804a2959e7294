// The web views (help viewer, report viewer) as the rest of the GUI sees them. They live in a
// part of their own that is loaded when the first of them is asked for, so that starting the
// workbench maps no web engine and creates no OpenGL context.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

namespace kyt {

class HtmlView;

// The process's help viewer (see Help in helpviewer.h).
class HelpAccess : public QObject {
public:
    using QObject::QObject;
    // Shows the manual's page ("index.html" for an empty page), maximised or in the normal size.
    virtual void showHelp(const QString& page = QString(), bool maximized = true) = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
};

// The report viewer (HtmlDialog in htmlview.h): "Print", "Save" and "Close" above one page.
class ReportViewer : public QDialog {
public:
    using QDialog::QDialog;
    // Replaces the shown page and shows the dialog (not modal).
    virtual void showHtml(const QString& html) = 0;
    virtual HtmlView* view() const = 0;
};

// What the web part makes. Its URL schemes are registered when it is loaded, before any web
// object exists.
class WebParts {
public:
    virtual ~WebParts() = default;
    virtual HelpAccess* createHelp(const QString& collectionFile, const QString& prefix, QObject* parent) = 0;
    virtual ReportViewer* createReportViewer(QWidget* parent) = 0;
};

// The web part, loaded on the first call (std::runtime_error when it cannot be loaded).
WebParts& web_parts();
// True once the web part is loaded.
bool web_parts_loaded();

// Finds the web part: linked in (static builds) or the plug-in beside the GUI plug-in.
WebParts* load_web_parts();

} // namespace kyt

// The web part's entry point.
extern "C" kyt::WebParts* kyt_create_web_parts();

// The web part's entry point: the help viewer and the report viewer.
#include "helpviewer/helpviewer.h"
#include "htmlview.h"
#include "webparts.h"

namespace kyt {
namespace {

class WebPartsImpl : public WebParts {
public:
    WebPartsImpl() {
        // No web object exists yet: the schemes may still be registered.
        register_help_scheme();
        register_report_scheme();
    }

    HelpAccess* createHelp(const QString& collectionFile, const QString& prefix, QObject* parent) override {
        return new Help(collectionFile, prefix, parent);
    }
    ReportViewer* createReportViewer(QWidget* parent) override { return new HtmlDialog(parent); }
};

} // namespace
} // namespace kyt

extern "C" Q_DECL_EXPORT kyt::WebParts* kyt_create_web_parts() {
    static kyt::WebPartsImpl parts;
    return &parts;
}

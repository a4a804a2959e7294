/*
 * Builds a bundle package project from products chosen in a three-column table (id, version,
 * description). create_bundle confirms the choice, then loops on askName until the name matches
 * the product id pattern and no folder of that name exists under the development folder. It then
 * has the host create and open the project there. Only when that project is the open one does it
 * add each product as a setup-before dependency, set priority and setup script, create the script
 * stub and save.
 */
#include "bundlecomponent.h"

#include "confighandler.h"
#include "constants.h"
#include "tools.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace kyt {

namespace {
// Exists only for Q_DECLARE_TR_FUNCTIONS: its tr() looks texts up under the translation context
// "bundleController".
struct BundleControllerTexts {
    Q_DECLARE_TR_FUNCTIONS(bundleController)
};
// First text offered in the name prompt.
const QString kProposal = QStringLiteral("meta-");
const QString kSetupScript = QStringLiteral("dummy.veskscript");
} // namespace

// Reads only the first "[...]" pair; without one the result is empty. Example: set "a-z0-9\-_."
// gives ranges "a-z" and "0-9", then singles "-", "_" and ".", joined as "a-z, 0-9, -_.".
QString BundleComponent::allowed_characters(const QString& pattern) {
    const int open = pattern.indexOf(QLatin1Char('['));
    const int close = pattern.indexOf(QLatin1Char(']'), open + 1);
    if (open < 0 || close < 0)
        return QString();
    const QString set = pattern.mid(open + 1, close - open - 1);
    QStringList ranges;
    QString singles;
    for (int i = 0; i < set.size(); ++i) {
        const QChar c = set.at(i);
        // An escaped character is always a single, so "\-" never starts a range.
        if (c == QLatin1Char('\\') && i + 1 < set.size()) {
            singles += set.at(++i);
        } else if (c.isLetterOrNumber() && i + 2 < set.size() && set.at(i + 1) == QLatin1Char('-') &&
                   set.at(i + 2).isLetterOrNumber()) {
            // Keeps a letter-or-digit range such as "a-z" as one piece and skips past its end.
            ranges << set.mid(i, 3);
            i += 2;
        } else {
            singles += c;
        }
    }
    // All singles are gathered into one piece, listed after the ranges.
    if (!singles.isEmpty())
        ranges << singles;
    return ranges.join(QStringLiteral(", "));
}

BundleComponent::BundleComponent(ToolHost* host, QObject* parent)
    : ToolComponent(host, parent) {
    model_products = new TableModel(0, 3, this);
    model_products->setObjectName(QStringLiteral("model_products"));
    // Called here so the headers exist before the table is first shown.
    retranslateMsg();
}

void BundleComponent::retranslateMsg() {
    model_products->setHorizontalHeaderLabels({BundleControllerTexts::tr("product id"),
                                               BundleControllerTexts::tr("version"),
                                               BundleControllerTexts::tr("description")});
}

// Fetches the product list only while none is held. The rows are replaced only for a non-empty
// list, so an empty one leaves the table as it was.
void BundleComponent::update_model_data() {
    if (!productlist_dict)
        do_getproducts();
    if (productlist_dict && !productlist_dict->isEmpty())
        host()->update_table_model(model_products, productRows());
}

std::optional<QString> BundleComponent::askName() {
    // The setting age "True" selects the new id pattern; any other value selects the old one.
    const QString pattern = ConfigHandler::cfg()->age() == QLatin1String("True") ? KYT_PRODUCT_ID_REGEX_NEW
                                                                                 : KYT_PRODUCT_ID_REGEX_OLD;
    const QRegularExpression idPattern(pattern);
    // What the pattern allows, so that the prompt never offers what it then refuses.
    const QString prompt = BundleControllerTexts::tr("Please enter package name (allowed characters: %1):")
                               .arg(allowed_characters(pattern));
    QString proposal = kProposal;
    for (;;) {
        const MsgAnswer answer = msgbox(prompt, MsgEnum::MS_QUEST_PHRASE, window(), proposal);
        // Closing or cancelling the prompt ends the loop with no name.
        if (!answer.answered || !answer.accepted)
            return std::nullopt;
        // An empty answer is refused even when the pattern would match it.
        if (!answer.text.isEmpty() && idPattern.match(answer.text).hasMatch())
            return answer.text;
        msgbox(BundleControllerTexts::tr("Package name is no valid product id!"), MsgEnum::MS_ALWAYS,
               window());
        // A refused name is offered again for editing rather than the start text.
        proposal = answer.text;
    }
}

void BundleComponent::create_bundle(const QStringList& prods) {
    // Nothing selected ends quietly, with no message.
    if (prods.isEmpty()) {
        logger().debug(QStringLiteral("Nothing selected."));
        return;
    }
    const QString question = BundleControllerTexts::tr("Create product bundle now?") +
                             QStringLiteral("\n\n") + BundleControllerTexts::tr("Chosen products:") +
                             QStringLiteral("\n\n") + prods.join(QLatin1Char('\n'));
    if (!msgbox(question, MsgEnum::MS_QUEST_YESNO, window()).yes)
        return;
    logger().debug(QStringLiteral("Selected products: ") + prods.join(QStringLiteral(", ")));

    QString folder;
    for (;;) {
        // A cancelled name ends the whole creation and brings the start dialog back; an existing
        // folder only repeats the question.
        const std::optional<QString> name = askName();
        if (!name) {
            msgbox(BundleControllerTexts::tr("Package creation canceled!"), MsgEnum::MS_ALWAYS, window());
            logger().debug(QStringLiteral("Package bundle creation canceled by the user."));
            showStartup();
            return;
        }
        folder = Helper::concat_path_native(ConfigHandler::cfg()->dev_dir(), *name);
        logger().info(QStringLiteral("Chosen directory for new project: ") + folder);
        if (!QFileInfo::exists(folder))
            break;
        msgbox(BundleControllerTexts::tr("Package name already exists. Please choose another package name!"),
               MsgEnum::MS_ALWAYS, window());
    }

    host()->project_create(folder);
    BaseController* project = host()->project();
    // The open project may have been kept (unsaved changes, the user declined) or the
    // creation failed: then nothing of the bundle goes into whatever is open now.
    if (project->controlData()->projectfolder() != folder) {
        logger().debug(QStringLiteral("Package bundle not created: the project was not opened."));
        return;
    }
    // Each chosen product becomes a setup-before dependency of the new project.
    for (const QString& product : prods)
        project->add_setup_before_dependency(product);
    ControlFileData* data = project->controlData();
    data->set_priority(-100);
    data->set_setupScript(kSetupScript);
    data->create_script_stub(kSetupScript);
    // Saved once, after all changes to the project data.
    project->save_backend();
    logger().debug(QStringLiteral("Package bundle creation finished."));
}

} // namespace kyt

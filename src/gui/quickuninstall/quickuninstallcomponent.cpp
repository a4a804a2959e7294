#include "quickuninstallcomponent.h"

#include "quickuninstalldialog.h"
#include "utilities.h"

#include <QCoreApplication>

namespace kyt {

namespace {
struct QuickuninstallControllerTexts {
    Q_DECLARE_TR_FUNCTIONS(quickuninstallController)
};
} // namespace

QuickUninstallComponent::QuickUninstallComponent(ComponentHost* host)
    : ToolComponent(host) {
    model_products = new TableModel(0, 3, this);
    model_products->setObjectName(QStringLiteral("model_products"));
    retranslateMsg();
    m_dialog = new UninstallDialog(this, host->mainWindow());
    set_ui(m_dialog);
    connect(m_dialog, &ToolDialog::dialogOpened, this, [this] {
        hideStartup();
        m_dialog->update_ui();
    });
    connect(m_dialog, &ToolDialog::dialogClosed, this, &ToolComponent::showStartup);
}

QuickUninstallComponent::~QuickUninstallComponent() {
    delete m_dialog;
}

void QuickUninstallComponent::retranslateMsg() {
    model_products->setHorizontalHeaderLabels({QuickuninstallControllerTexts::tr("product id"),
                                               QuickuninstallControllerTexts::tr("version"),
                                               QuickuninstallControllerTexts::tr("description")});
}

void QuickUninstallComponent::update_model_data(bool force) {
    if (!productlist_dict || force)
        parentController()->do_getproducts();
    if (productlist_dict && !productlist_dict->isEmpty())
        host()->update_table_model(model_products, productRows());
}

void QuickUninstallComponent::uninstall_selection(const QStringList& prods) {
    if (prods.isEmpty()) {
        logger().debug(QStringLiteral("Nothing selected."));
        return;
    }
    const QString question =
        QuickuninstallControllerTexts::tr(
            "Do you really want to remove the selected product(s)? This can't be undone!") +
        QStringLiteral("\n\n") + QuickuninstallControllerTexts::tr("Chosen products:") +
        QStringLiteral("\n\n") + prods.join(QLatin1Char('\n'));
    const MsgAnswer answer = msgbox(question, MsgEnum::MS_QUEST_YESNO, m_dialog);
    if (!answer.yes)
        return;
    logger().debug(QStringLiteral("Selected products: ") + prods.join(QStringLiteral(", ")));
    parentController()->do_quickuninstall(prods, parentController()->query_depot(true, m_dialog, true));
}

} // namespace kyt

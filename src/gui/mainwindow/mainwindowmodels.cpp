// MainWindowController: the window's item models, filled from the product data and written
// back to it, their row edits and their headers.
#include "mainwindowmodels.h"
#include "mainwindowcontroller.h"

#include "mainwindow.h"
#include "startup/startupdialog.h"
#include "tools.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QTextStream>
#include <QVector>

#include <stdexcept>

namespace kyt {

namespace {
// The script kinds of set_selected_script, in the order of their field columns.
const QStringList& scriptKindsInColumnOrder() {
    static const QStringList kinds = {QStringLiteral("setup"),    QStringLiteral("uninstall"),
                                      QStringLiteral("update"),   QStringLiteral("always"),
                                      QStringLiteral("once"),     QStringLiteral("custom"),
                                      QStringLiteral("userlogin")};
    return kinds;
}
} // namespace

QString property_cell_text(const QVariant& value) {
    // Turns a property's values or default into the text of its cell. A value that is not a list
    // is shown with toString. A list is first tried as its elements joined by ", ", kept only when
    // property_cell_value reads that text back as the same string list. Otherwise each element is
    // written as a JSON string in brackets: a"b and c give ["a\"b", "c"]. An empty list skips the
    // joined form and gives "[]".
    if (value.type() != QVariant::StringList && value.type() != QVariant::List)
        return value.toString();
    const QStringList list = value.toStringList();
    const QString joined = list.join(QStringLiteral(", "));
    const QVariant back = property_cell_value(joined);
    if (!list.isEmpty() && back.type() == QVariant::StringList && back.toStringList() == list)
        return joined;
    QStringList quoted;
    for (const QString& element : list) {
        const QByteArray one = QJsonDocument(QJsonArray{element}).toJson(QJsonDocument::Compact);
        quoted << QString::fromUtf8(one.mid(1, one.size() - 2));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The reverse of property_cell_text. Blank text gives an empty string. Bracketed text that parses
// as a JSON array of strings only gives that list, so "[]" gives an empty list. Any other text,
// including an array such as [1, 2], goes to Helper::paramlist2list untrimmed.
QVariant property_cell_value(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isArray()) {
            QStringList list;
            bool strings = true;
            for (const QJsonValue& v : doc.array()) {
                strings = strings && v.isString();
                list << v.toString();
            }
            if (strings)
                return list;
        }
    }
    return Helper::paramlist2list(text);
}

void MainWindowController::generate_model() {
    // The field model has a single row and an item in every column, so later item(0, c) calls
    // never get null.
    model_fields = new QStandardItemModel(1, FieldColumn::Count, this);
    model_fields->setObjectName(QStringLiteral("model_fields"));
    for (int c = 0; c < FieldColumn::Count; ++c)
        model_fields->setItem(0, c, new QStandardItem);
    // The two tables are TableModel instances, which fill_property_model relies on when it casts
    // to call replace_rows. They start empty, and the quiet fill below loads their rows.
    model_dependencies = new TableModel(0, DependencyColumn::Count, this);
    model_dependencies->setObjectName(QStringLiteral("model_dependencies"));
    model_properties = new TableModel(0, PropertyColumn::Count, this);
    model_properties->setObjectName(QStringLiteral("model_properties"));
    update_model_data_quiet();
}

void MainWindowController::update_model_data_quiet() {
    // Fills every model from m_controlData without marking the project changed, so the data must
    // exist before the first call.
    const ControlFileData* d = m_controlData;
    QVector<QString> texts(FieldColumn::Count);
    texts[FieldColumn::ProjectFolder] = d->projectfolder();
    texts[FieldColumn::Id] = d->id();
    texts[FieldColumn::Name] = d->name();
    texts[FieldColumn::Description] = d->description();
    texts[FieldColumn::Advice] = d->advice();
    texts[FieldColumn::Type] = d->type();
    texts[FieldColumn::ProductVersion] = d->productversion();
    texts[FieldColumn::PackageVersion] = d->packageversion();
    texts[FieldColumn::Priority] = QString::number(d->priority());
    texts[FieldColumn::LicenseRequired] = d->licenseRequired();
    texts[FieldColumn::SetupScript] = d->setupScript();
    texts[FieldColumn::UninstallScript] = d->uninstallScript();
    texts[FieldColumn::UpdateScript] = d->updateScript();
    texts[FieldColumn::AlwaysScript] = d->alwaysScript();
    texts[FieldColumn::OnceScript] = d->onceScript();
    texts[FieldColumn::CustomScript] = d->customScript();
    texts[FieldColumn::UserLoginScript] = d->userLoginScript();
    // Drops the field connection so that the setText calls below do not reach model_data_changed
    // and count as an edit.
    disconnect(m_fieldConnection);
    for (int c = 0; c < texts.size(); ++c)
        model_fields->item(0, c)->setText(texts.at(c));
    // The field connection is made again only once connect_signals has run, so no edit is tracked
    // before then.
    if (m_signalsConnected)
        m_fieldConnection = connect(model_fields, &QStandardItemModel::itemChanged, this,
                                    &MainWindowController::model_data_changed);
    update_text_table_model(model_dependencies, d->dependencies());
    fill_property_model(d->properties());
}

void MainWindowController::fill_property_model(const QList<PropertyRow>& rows) {
    logger().debug(QStringLiteral("Update table model data: ") + model_properties->objectName());
    // The table stays disconnected while its rows are replaced, as the field model is above.
    disconnectModel(model_properties);
    QList<QList<QStandardItem*>> itemRows;
    itemRows.reserve(rows.size());
    for (const PropertyRow& row : rows) {
        QVariantList texts = row;
        // The size checks let a row with fewer cells than the Values or Default column pass with
        // its cells as they are.
        for (int c : {PropertyColumn::Values, PropertyColumn::Default})
            if (c < texts.size())
                texts[c] = property_cell_text(row.at(c));
        QList<QStandardItem*> items = read_only_row(texts);
        for (int c : {PropertyColumn::Values, PropertyColumn::Default})
            if (c < items.size())
                items.at(c)->setData(row.at(c), PropertyColumn::ValueRole);
        itemRows << items;
    }
    static_cast<TableModel*>(model_properties)->replace_rows(itemRows);
    connectModel(model_properties);
}

void MainWindowController::update_model_data() {
    // Like the quiet fill, but it also tells listeners with -1 instead of the tab number that the
    // row edits send.
    update_model_data_quiet();
    emit modelDataUpdated(-1);
}

void MainWindowController::model_append_row(QStandardItemModel* model, const QVariantList& values) {
    // The row is inserted at position 0, so a new row shows first, not last.
    model->insertRow(0, read_only_row(values));
}

void MainWindowController::update_backend_data() {
    // The project folder column is only read from the data, never written back. Priority goes
    // through ControlFileData::priority_from_text.
    ControlFileData* d = m_controlData;
    const auto text = [this](FieldColumn::Column column) {
        return model_fields->item(0, column)->text();
    };
    d->set_id(text(FieldColumn::Id));
    d->set_name(text(FieldColumn::Name));
    d->set_description(text(FieldColumn::Description));
    d->set_advice(text(FieldColumn::Advice));
    d->set_type(text(FieldColumn::Type));
    d->set_productversion(text(FieldColumn::ProductVersion));
    d->set_packageversion(text(FieldColumn::PackageVersion));
    d->set_priority(ControlFileData::priority_from_text(text(FieldColumn::Priority)));
    d->set_licenseRequired(text(FieldColumn::LicenseRequired));
    d->set_setupScript(text(FieldColumn::SetupScript));
    d->set_uninstallScript(text(FieldColumn::UninstallScript));
    d->set_updateScript(text(FieldColumn::UpdateScript));
    d->set_alwaysScript(text(FieldColumn::AlwaysScript));
    d->set_onceScript(text(FieldColumn::OnceScript));
    d->set_customScript(text(FieldColumn::CustomScript));
    d->set_userLoginScript(text(FieldColumn::UserLoginScript));

    const auto cell = [](QStandardItemModel* m, int row, int column) {
        const QStandardItem* item = m->item(row, column);
        return item ? item->text() : QString();
    };
    // Both lists are cleared and rebuilt from the table rows in their current order. A missing
    // cell counts as empty text.
    d->set_dependencies({});
    for (int r = 0; r < model_dependencies->rowCount(); ++r) {
        DependencyRow row;
        for (int c = 0; c < DependencyColumn::Count; ++c)
            row << cell(model_dependencies, r, c);
        d->dependencies_append(ProductDependency::fromRow(row));
    }
    d->set_properties({});
    for (int r = 0; r < model_properties->rowCount(); ++r) {
        const auto property = [&](PropertyColumn::Column column) {
            return cell(model_properties, r, column);
        };
        ProductProperty p(property(PropertyColumn::Name));
        p.set_type(property(PropertyColumn::Type));
        p.set_multivalue(property(PropertyColumn::Multivalue));
        p.set_editable(property(PropertyColumn::Editable));
        p.set_description(property(PropertyColumn::Description));
        // A bool property stores no values, and its default is stored as the text of the cell.
        if (p.type() == QLatin1String("bool")) {
            p.set_values(QString());
            p.set_default(property(PropertyColumn::Default));
        } else {
            // What was read and not edited goes back as it was read.
            const auto value = [&](PropertyColumn::Column column) {
                const QStandardItem* item = model_properties->item(r, column);
                const QString shown = item ? item->text() : QString();
                const QVariant read = item ? item->data(PropertyColumn::ValueRole) : QVariant();
                // If the cell still shows exactly the text of its stored value, that value is
                // returned with its type. For example, a stored list a, b shown unchanged as "a,
                // b" comes back as that list. Edited text such as "a, c", or a row added without
                // stored data, is parsed by property_cell_value.
                if (read.isValid() && property_cell_text(read) == shown)
                    return read;
                return property_cell_value(shown);
            };
            p.set_values(value(PropertyColumn::Values));
            p.set_default(value(PropertyColumn::Default));
        }
        d->properties_append(p);
    }
}

void MainWindowController::add_dependency() {
    // A new dependency row with default cells, then tab 1 is told about the change.
    model_append_row(model_dependencies, {QStringLiteral("setup"), QStringLiteral("new_dependency"),
                                          QString(), QStringLiteral("installed"), QStringLiteral("before")});
    emit modelDataUpdated(1);
}

void MainWindowController::remove_dependency(int row) {
    // A row outside the table is ignored, and then no signal is sent.
    if (row < 0 || row >= model_dependencies->rowCount())
        return;
    model_dependencies->removeRow(row);
    emit modelDataUpdated(1);
}

void MainWindowController::add_property(const QString& name) {
    // The seven cells follow the property columns: name, type, multivalue, editable, description,
    // values and default. The empty values and default have no stored data, so they are written
    // back as empty strings.
    model_append_row(model_properties,
                     {name, QStringLiteral("unicode"), QStringLiteral("False"), QStringLiteral("True"),
                      QStringLiteral("New product property"), QString(), QString()});
    emit modelDataUpdated(2);
}

void MainWindowController::remove_property(int row) {
    if (row < 0 || row >= model_properties->rowCount())
        return;
    model_properties->removeRow(row);
    emit modelDataUpdated(2);
}

void MainWindowController::set_selected_script(const QString& path, const QString& kind) {
    // A kind not in the list does nothing. Its index is the offset of the column from SetupScript,
    // so "once" at index 4 sets the column four places after it.
    const int index = scriptKindsInColumnOrder().indexOf(kind);
    if (index < 0)
        return;
    // An empty path clears the field. Any other path is reduced by Helper::get_file_from_path, and
    // that text is later read as relative to CLIENT_DATA.
    model_fields->item(0, FieldColumn::SetupScript + index)
        ->setText(path.isEmpty() ? QString() : Helper::get_file_from_path(path));
}

void MainWindowController::get_properties_from_scripts() {
    // The lazy capture stops at the first closing quote. A line with
    // GetProductProperty("install_dir", "") yields install_dir.
    static const QRegularExpression pattern(QStringLiteral("GetProductProperty\\(\"(.*?)\""));
    QStringList names;
    // Backslashes become slashes so that the folder joins with "/CLIENT_DATA/".
    const QString folder =
        QString(m_controlData->projectfolder()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Every script but the user login script.
    for (int c = FieldColumn::SetupScript; c <= FieldColumn::CustomScript; ++c) {
        const QString script = model_fields->item(0, c)->text();
        if (script.isEmpty())
            continue;
        const QString path = folder + QStringLiteral("/CLIENT_DATA/") + script;
        logger().debug(QStringLiteral("Script to scan : ") + path);
        QFile file(path);
        // An unreadable script throws before any property is added, because properties are added
        // only after every script has been scanned.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error(QStringLiteral("Script could not be read: %1").arg(path).toStdString());
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QRegularExpressionMatch m = pattern.match(in.readLine());
            // Names are collected once each, in the order they are first found.
            if (m.hasMatch() && !names.contains(m.captured(1)))
                names << m.captured(1);
        }
    }
    QSet<QString> present;
    for (int r = 0; r < model_properties->rowCount(); ++r)
        present.insert(model_properties->item(r, PropertyColumn::Name)->text());
    // Each missing name is added through add_property, which inserts at row 0, so the last name
    // found ends up on top. Each add sends modelDataUpdated(2).
    for (const QString& name : qAsConst(names))
        if (!present.contains(name))
            add_property(name);
}

void MainWindowController::retranslateMsg() {
    // The labels are translated in the "mainController" context. Their order must match the column
    // order of each table, since the labels are set by position.
    model_dependencies->setHorizontalHeaderLabels(
        {QCoreApplication::translate("mainController", "name"),
         QCoreApplication::translate("mainController", "product id"),
         QCoreApplication::translate("mainController", "required action"),
         QCoreApplication::translate("mainController", "installation status"),
         QCoreApplication::translate("mainController", "type")});
    model_properties->setHorizontalHeaderLabels({QCoreApplication::translate("mainController", "name"),
                                                 QCoreApplication::translate("mainController", "type"),
                                                 QCoreApplication::translate("mainController", "multivalue"),
                                                 QCoreApplication::translate("mainController", "editable"),
                                                 QCoreApplication::translate("mainController", "description"),
                                                 QCoreApplication::translate("mainController", "values"),
                                                 QCoreApplication::translate("mainController", "default")});
}

} // namespace kyt

// The columns of the main window's item models (MainWindowController::model_fields,
// model_dependencies, model_properties), by name. The controller fills the models from the
// product data and writes them back (mainwindowmodels.cpp); the window's mappers bind its
// widgets to these columns.
#pragma once

#include <QString>
#include <QVariant>

namespace kyt {

// The field model: one row, one column per field of the product data.
namespace FieldColumn {
enum Column : int {
    ProjectFolder,
    Id,
    Name,
    Description,
    Advice,
    Type,
    ProductVersion,
    PackageVersion,
    Priority,
    LicenseRequired,
    // The script file names, in the order of the script kinds of set_selected_script.
    SetupScript,
    UninstallScript,
    UpdateScript,
    AlwaysScript,
    OnceScript,
    CustomScript,
    UserLoginScript,
    Count
};
} // namespace FieldColumn

// The dependency table: one row per dependency, as DependencyRow holds it.
namespace DependencyColumn {
enum Column : int { Action, ProductId, RequiredAction, InstallationStatus, RequirementType, Count };
} // namespace DependencyColumn

// The property table: one row per property, as PropertyRow holds it.
namespace PropertyColumn {
enum Column : int { Name, Type, Multivalue, Editable, Description, Values, Default, Count };
// The values and default cells keep the value as read (a list, or a text) in this role; a cell
// whose text is still the one shown for it is written back as that value.
inline constexpr int ValueRole = Qt::UserRole + 1;
} // namespace PropertyColumn

// The cell text of a property's values or default: the elements joined with ", ", or the JSON
// list text (["a, b", "c"], []) when that would not give the same list back.
QString property_cell_text(const QVariant& value);
// The value of a cell text: a JSON list text as its list, an empty text as no values, any other
// text split at the commas outside double quotes.
QVariant property_cell_value(const QString& text);

} // namespace kyt

#pragma once
// Field types, field definitions and the error type of the table engine.
#include <QList>
#include <QString>
#include <stdexcept>

// Raised by the table engine when an operation cannot be done (missing file,
// unknown field, bad value, a write the file refused). Callers that show a
// message catch it; the text is for logs, not for the user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A value the field's type cannot take (typed input, not a failed write).
class DbValueError : public DbError {
public:
    using DbError::DbError;
};

enum class DbFieldType {
    String,   // at most `size` GBK bytes
    Float,
    Integer,
    Boolean,
    Memo,     // text without a size limit (also the formatted memo)
    Graphic,  // picture bytes
};

struct DbFieldDef {
    QString name;
    DbFieldType type = DbFieldType::String;
    int size = 0;  // GBK bytes of a String field; 0 for the others

    bool operator==(const DbFieldDef&) const = default;
};

using DbFieldList = QList<DbFieldDef>;

inline DbFieldDef dbString(const QString& name, int size) { return {name, DbFieldType::String, size}; }
inline DbFieldDef dbFloat(const QString& name) { return {name, DbFieldType::Float, 0}; }
inline DbFieldDef dbInteger(const QString& name) { return {name, DbFieldType::Integer, 0}; }
inline DbFieldDef dbBoolean(const QString& name) { return {name, DbFieldType::Boolean, 0}; }
inline DbFieldDef dbMemo(const QString& name) { return {name, DbFieldType::Memo, 0}; }
inline DbFieldDef dbGraphic(const QString& name) { return {name, DbFieldType::Graphic, 0}; }

// Position of `name` in `fields`, compared without letter case; -1 when absent.
int dbFieldIndex(const DbFieldList& fields, const QString& name);

// A field value as text: empty for null, floats in their shortest form with
// 15 significant digits ("0.1", "1E-10"), booleans "True"/"False".
class QVariant;
QString dbValueText(const QVariant& v);

// Short text of a type as stored in a table file ("String", "Float", ...).
QString dbTypeName(DbFieldType t);
bool dbTypeFromName(const QString& text, DbFieldType& out);

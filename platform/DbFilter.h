#pragma once
// A filter of a table's rows: typed predicates on field values, combined with
// and/or. Values are always bound, never pasted into query text, so quotes,
// '%', '_' and '*' in a value are plain characters.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class DbFilter {
public:
    enum class Kind { All, Equal, NotEqual, Contains, And, Or };

    struct Node {
        Kind kind = Kind::All;
        QString field;   // Equal, NotEqual, Contains
        QVariant value;  // Equal, NotEqual: a null value means "field is empty"
        std::vector<std::shared_ptr<const Node>> parts;  // And, Or
    };

    // No condition: every row.
    DbFilter() = default;

    // field = value. A null QVariant, or an empty text, matches an empty field.
    static DbFilter Equal(const QString& field, const QVariant& value);
    // The negation of Equal.
    static DbFilter NotEqual(const QString& field, const QVariant& value);
    // The field's text contains `text` as a plain substring (letter case matters);
    // an empty `text` matches every row.
    static DbFilter Contains(const QString& field, const QString& text);

    friend DbFilter operator&&(const DbFilter& a, const DbFilter& b) { return combine(Kind::And, a, b); }
    friend DbFilter operator||(const DbFilter& a, const DbFilter& b) { return combine(Kind::Or, a, b); }

    bool isEmpty() const { return !root_ || root_->kind == Kind::All; }
    const Node* root() const { return root_.get(); }

private:
    static DbFilter combine(Kind k, const DbFilter& a, const DbFilter& b);
    explicit DbFilter(std::shared_ptr<const Node> n) : root_(std::move(n)) {}
    std::shared_ptr<const Node> root_;
};

#include "platform/DbFilter.h"

namespace {

DbFilter::Node leaf(DbFilter::Kind k, const QString& field, const QVariant& value) {
    DbFilter::Node n;
    n.kind = k;
    n.field = field;
    n.value = value;
    return n;
}

}  // namespace

DbFilter DbFilter::Equal(const QString& field, const QVariant& value) {
    return DbFilter(std::make_shared<const Node>(leaf(Kind::Equal, field, value)));
}

DbFilter DbFilter::NotEqual(const QString& field, const QVariant& value) {
    return DbFilter(std::make_shared<const Node>(leaf(Kind::NotEqual, field, value)));
}

DbFilter DbFilter::Contains(const QString& field, const QString& text) {
    return DbFilter(std::make_shared<const Node>(leaf(Kind::Contains, field, text)));
}

DbFilter DbFilter::combine(Kind k, const DbFilter& a, const DbFilter& b) {
    // "Everything" is neutral in an and, and absorbs an or.
    if (a.isEmpty()) return k == Kind::And ? b : a;
    if (b.isEmpty()) return k == Kind::And ? a : b;
    Node n;
    n.kind = k;
    n.parts = {a.root_, b.root_};
    return DbFilter(std::make_shared<const Node>(std::move(n)));
}

#include "plan/FoodRenames.h"

#include <QHash>

namespace {

struct Rename {
    const char16_t* former;
    const char16_t* current;
};

// The list in data/food/README.md; never remove a line (saved days use them).
constexpr Rename kRenames[] = {
    {u"稻米(籼,标一)", u"大米(籼,标一)"},
    {u"稻米(粳,标一)", u"大米(粳,标一)"},
    {u"稻米(粳,特等)", u"大米(粳,特等)"},
    {u"甘薯(红心)", u"红薯(红心)"},
    {u"甘薯(烤)", u"红薯(烤)"},
    {u"甘薯(煮)", u"红薯(煮)"},
    {u"甘薯叶", u"红薯叶"},
    {u"赤小豆", u"红小豆"},
    {u"精盐", u"食盐"},
    {u"牛乳", u"牛奶"},
    {u"牛乳(强化维生素D)", u"牛奶(强化维生素D)"},
    {u"牛乳(低脂)", u"牛奶(低脂)"},
    {u"牛乳(脂肪1%)", u"牛奶(脂肪1%)"},
    {u"牛乳(脱脂)", u"牛奶(脱脂)"},
    {u"牛乳(生鲜)", u"牛奶(生鲜)"},
};

const QHash<QString, QString>& table(bool forward) {
    static const auto make = [](bool fwd) {
        QHash<QString, QString> h;
        for (const Rename& r : kRenames) {
            const QString a = QString::fromUtf16(r.former), b = QString::fromUtf16(r.current);
            fwd ? h.insert(a, b) : h.insert(b, a);
        }
        return h;
    };
    static const QHash<QString, QString> toCurrent = make(true), toFormer = make(false);
    return forward ? toCurrent : toFormer;
}

}  // namespace

QString CurrentFoodName(const QString& formerName) {
    return table(true).value(formerName);
}

QString FormerFoodName(const QString& currentName) {
    return table(false).value(currentName);
}

QList<std::pair<QString, QString>> FoodRenames() {
    QList<std::pair<QString, QString>> out;
    for (const Rename& r : kRenames) out.append({QString::fromUtf16(r.former), QString::fromUtf16(r.current)});
    return out;
}

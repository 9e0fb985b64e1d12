#pragma once
// The 37 reference values of a person under the four reference-intake
// methods (1 height and weight, 2 DRIs, 3 student meals, 4 nutrition label),
// the height and weight evaluation of method 1, and the row rule of the DRIs
// table. Everything here is plain data in, texts out: the settings dialog
// fills a PersonState from its controls and shows the ReferenceBoxes.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class DbTable;

inline constexpr int kReferenceBoxes = 37;
// The text of a box without a value (a blank and U+FF0D).
inline const QString kNoValue = QStringLiteral(" \uFF0D");

// Captions of the 18 age groups of the DRIs page, index 0..17.
const QStringList& AgeGroupCaptions();
// Captions of the four student bands, index 0..3.
const QStringList& StudentBandCaptions();
// "极轻体力", "轻体力", "中体力", "重体力" (index 0..3).
const QStringList& ActivityNames();

// What the dialog's person and unit controls hold.
struct PersonState {
    int method = 2;      // 1..4
    int energyUnit = 0;  // 0 Kcal, 1 kJ, 2 Mj
    // Method 1.
    int diners1 = 1;
    QString sex1 = QStringLiteral("男");
    int age = 18;
    std::optional<int> height = 170;      // empty box: no value
    std::optional<double> weight = 60.0;  // empty box: no value
    int activity1 = 1;                    // 0 极轻体力 .. 3 重体力
    // Method 2.
    int diners2 = 1;
    int ageGroup = 14;  // index into AgeGroupCaptions
    QString sex2 = QStringLiteral("男");
    int activity2 = 0;                         // 0 轻体力, 1 中体力, 2 重体力
    std::optional<double> infantWeight = 1.0;  // empty box: no value
    bool pregnancyBox = false;
    bool lactating = false;  // "乳母" checked (else "孕妇")
    int stage = 0;           // 0 早期, 1 中期, 2 晚期, -1 none checked
    // Method 3.
    int diners3 = 1;
    int studentBand = 0;  // index into StudentBandCaptions
    QString studentSex = QStringLiteral("男");
};

// One row of the DRIs table: float columns by name (an empty cell reads 0)
// and the Age text.
struct DrisRow {
    QString age;
    QHash<QString, double> values;
    double operator[](const QString& column) const { return values.value(column, 0.0); }
};

struct StudentRow {
    QString band, sex;
    QHash<QString, QString> texts;  // 能量, 蛋白质, 钙, 铁, 锌, 维生素A, 维生素B1, 维生素B2, 维生素C
};

struct StandardRow {  // RyNT18.dat
    int age0 = 0, age1 = 0;
    double height = 0, weight = 0;
    std::optional<double> energy;
};

// The reference tables the computation reads.
struct ReferenceTables {
    std::vector<DrisRow> dris;  // by record number - 1 (27 rows)
    std::vector<StudentRow> students;
    std::vector<StandardRow> standards;
    bool drisMissing() const { return dris.empty(); }
};

// Reads Temp_/DRIs.dat, SdbFile/XSDIRs.Dat and SdbFile/RyNT18.dat of the
// program folder; a missing table stays empty.
ReferenceTables LoadReferenceTables();
// The file of the DRIs table below the program folder.
QString DrisTableFile();
DrisRow ReadDrisRow(DbTable& t);

// --- Row rule ---------------------------------------------------------------------------

struct RniSelection {
    double age = 18;  // lookup age
    QString activity;
    QString stage;  // "早期", "中期", "晚期" or empty
    int record = 20;
};
RniSelection RniRowOfPerson(const PersonState& p);
// Record number of a stored person (the start-up selection): lactating
// first, then pregnancy, then the age, ages mapped onto the groups by range
// (19..49 adult, 50..64, 65..79, 80 and above).
int RniRecordNo(bool pregnant, bool lactating, const QString& stage, double age);

// --- Height and weight evaluation ---------------------------------------------------------

struct HeightWeightResult {
    bool personOk = true;
    double standardWeight = 0;
    QString standardWeightText;         // Edit_BZTZ
    std::optional<QString> bmi;         // Edit_BMI; unset: left as it is
    std::optional<QString> evaluation;  // Edit_PJ; unset: left as it is
    bool label13Visible = true;
    double energy = 0;  // in the energy unit: to tens in kcal and kJ, two decimals in Mj
    double protein = 0, fat = 0, carbohydrate = 0;
};
int EnergyPerKg(int adjustment, int activity1);
// The row of the sex whose key column equals the age; at age 0 the youngest
// row of that sex (a key of 0 marks the other sex's rows and never matches).
std::optional<StandardRow> StandardRowOf(const std::vector<StandardRow>& rows, const QString& sex, int age);
HeightWeightResult EvaluateHeightWeight(const PersonState& p, const std::vector<StandardRow>& standards);

// --- The 37 boxes --------------------------------------------------------------------------

double EnergyToUnit(double kcal, int energyUnit);

struct ReferenceBoxes {
    std::array<QString, kReferenceBoxes> box;  // Edit_RN1..37, index n - 1
    QString labelRN1, labelRN3, labelRN4, flatPanel55;
    int record = 20;
    std::optional<HeightWeightResult> heightWeight;  // method 1
    bool drisMissing = false;                        // "文件 003_ 丢失"
};

// ComputeReferenceIntakes of the person's method.
ReferenceBoxes ComputeReferenceIntakes(const PersonState& p, const ReferenceTables& t);
// Whether the boxes differ from what the method would put there now.
bool ReferenceValuesChanged(const PersonState& p, const ReferenceTables& t,
                            const std::array<QString, kReferenceBoxes>& boxes);

// A box's value for the person table: empty and " －" store 0; nullopt for
// any other text that is not a number.
std::optional<double> BoxValue(const QString& text);
// The first box (1-based) whose text is neither empty, " －" nor a number; 0 when all are fine.
int FirstBadBox(const std::array<QString, kReferenceBoxes>& boxes);

// Opens `rni` (DBTable_RNI) on the DRIs table and moves it to `record`; false
// when the file is missing. An error while opening closes the table.
bool SelectRniRecordAt(DbTable& rni, int record);
// The start-up selection from the current person record (孕妇, 乳母, 孕期, 年龄).
bool SelectRniRecordOfPerson(DbTable& rni, DbTable& ry);

// The carbohydrate target beside page 3 (FPanel_SB9 caption, FPanel_YSB9 value).
struct CarbohydrateTargetTexts {
    QString caption, value;
};
// Which age text keys the rule and how the infant value is written: the result
// page reads the DRIs row's age band ("0～", "0.5～") and shows "60 (AI)"; the
// settings dialog reads the person's 年龄 ("0", "0.5") and shows "60(AI)".
enum class CarbohydrateTargetKey { AgeBand, PersonAge };
CarbohydrateTargetTexts CarbohydrateTarget(const QString& age, CarbohydrateTargetKey key);

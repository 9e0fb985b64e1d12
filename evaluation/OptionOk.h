#pragma once
// What the settings dialog's OK does, decided from the boxes' values: the
// refusals, the layout and reference mode of the main window, which person
// record and intakes are stored, the question about the person, the days
// to recompute and what the system page's save shows; and the table work
// of those steps. The dialog gathers the values, runs the steps in this
// order and applies what comes back.
#include <QString>
#include <array>
#include <vector>

#include "evaluation/OptionStorage.h"
#include "evaluation/ReferenceIntakes.h"

// The boxes' values when OK is pressed.
struct OptionOkInput {
    int method = 2;          // the chosen reference-intake method; 4 = nutrition label
    bool autoRni = true;     // "自动计算"
    bool editMode = false;   // the reference boxes are being edited
    bool weekChosen = false; // "保存一周数据" on the system page
    int saveMode = 0;        // the main window's save mode (1 = week)
    int dayTabs = 7;         // the main window's day tabs (1 in label layout)
    std::array<QString, kReferenceBoxes> boxes;
};

struct OptionOkPlan {
    // Refused before anything is written: the message, then the reference
    // page with box `badBox` (1-based) focused.
    int badBox = 0;
    QString refusal;

    int referenceMode = 2;      // the main window's method from now on
    bool labelLayout = false;   // one "产品名称" tab, the label titles
    bool dietLayout = false;    // back to the seven day tabs
    QString personRecord;       // the person record the intakes go into
    bool endEdit = false;       // the edited boxes are taken first
    bool computeIntakes = true; // else the stored intakes are loaded
    // After the intakes are computed once more: the person counts as right,
    // or (method 1) the question is asked while it is not.
    bool personAlwaysOk = false;
    bool askPersonWhenNotOk = false;
    QString personQuestion;
    bool recalcWeek = false;    // the foods of every day with data, else the current day
};

// The caption of reference box n (1-based), as the messages name it.
QString ReferenceBoxCaption(int n);

OptionOkPlan EvaluateOptionOk(const OptionOkInput& in);

// The days whose foods are recomputed: the save mode's days while the person
// counts as right (never in label mode), then every day whose computation
// keys changed (units, basis, diners, correction, method), each once.
std::vector<int> OptionOkDays(const OptionOkPlan& plan, bool personOk, const std::vector<int>& changedDays);

// The system page's save: refused (the dialog stays, message shown) when it
// failed while Options.ini exists; applied when it succeeded.
struct OptionOkSystem {
    QString refusal;
    bool apply = false;
};
OptionOkSystem EvaluateSystemSave(const SystemSaveResult& y, bool iniExists, const QString& iniPath);

// --- The table work of OK ------------------------------------------------------------

// The plan's person record made current in the person table; outside the
// label layout the table is opened again on SdbFile/RyRNI.dat first (no
// such file: the table stays as it is).
void FindOkPersonRecord(const OptionOkPlan& plan);
// The reference-intake row of `person` made current for the intake pages.
void SelectOkIntakeRow(const PersonState& person);
// The shown day's tables opened again, unfiltered, under the settings just chosen.
void ReopenDayForOk();

// The query console: the typed text run as statements or opened as a query, and script files.
#include <chrono>

#include "app/MainForm.h"
#include "app/QtText.h"

namespace sorvane {

namespace {

// The text as typed, its lines separated by CR LF and no line break added at the end.
std::string StatementText(const QPlainTextEdit& editor) {
  QString text = editor.toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQt(text);
}

}  // namespace

void TCorvelFm::A_RunQExecute() {
  const std::string text = StatementText(*SqlEd);
  Work("Execute", "", [this, &text] {
    BkDataMod.RunSql(text);
    return true;
  });
}

void TCorvelFm::A_QueryExecute() {
  const std::string text = StatementText(*SqlEd);
  Work("Query", "", [this, &text] {
    BkDataMod.OpenQuery(text);
    return true;
  });
}

void TCorvelFm::A_LoadSQLExecute() {
  if (!OpenDialog2.Execute(dialogs_)) return;
  const std::string script = OpenDialog2.FileName();
  const auto start = std::chrono::steady_clock::now();
  const bool done = Work("Script", script, [this, &script] { return BkDataMod.RunScriptFile(script); });
  SetStatus(WorkStatus("script", {{EndOf(done), script, {}, std::chrono::steady_clock::now() - start}}));
}

}  // namespace sorvane

// The query console: the typed text run as statements or opened as a query, and script files.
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

void TCorvelFm::A_RunQExecute() { BkDataMod.RunSql(StatementText(*SqlEd)); }

void TCorvelFm::A_QueryExecute() { BkDataMod.OpenQuery(StatementText(*SqlEd)); }

void TCorvelFm::A_LoadSQLExecute() {
  if (OpenDialog2.Execute(dialogs_)) BkDataMod.RunScriptFile(OpenDialog2.FileName());
}

}  // namespace sorvane

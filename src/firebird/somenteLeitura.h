#pragma once

#include <QString>

// What keeps a text typed by the user from changing the databases it runs in. The text is
// looked at here, before any database is touched; the server's own classification of the
// prepared statement (mensagemComandoRecusado) and the read-only transaction come after.

// The text ready to be prepared: one statement, its trailing semicolons and blanks dropped.
// Throws EZamErro, with the reason in Portuguese, for a text that may not run anywhere:
// more than one statement, NEXT VALUE FOR, GEN_ID with a step other than the literal 0, or
// EXECUTE BLOCK (comments, string literals and quoted names are not looked into for these);
// or a control character other than tab, CR and LF anywhere (a NUL would end the text early).
QString textoSomenteLeitura(const QString &sql);

// The message for a statement the server did not classify as a query; the empty text for
// one it did (isc_info_sql_stmt_select). tipo is the value of IStatement::getType.
QString mensagemComandoRecusado(unsigned tipo);

// The names a text uses that may be of a database object: its words outside comments and
// literals, in upper case as the server keeps them, and its quoted names as written; each
// once, in the order met.
QStringList nomesDoTexto(const QString &sql);

// Why the source of a stored procedure, function, view or package may change data or reach
// outside the read-only transaction, read as the typed text is (comments and literals are
// not looked into): "GEN_ID com passo diferente de 0", "NEXT VALUE FOR", "EXECUTE
// STATEMENT", "AUTONOMOUS TRANSACTION", "INSERT", "UPDATE", "DELETE", "MERGE", "UPDATE OR
// INSERT"; empty for a source that only reads.
QString motivoDeEscrita(const QString &fonte);

// Of those names, the ones followed by an opening parenthesis (a call, or a keyword before a
// list): in upper case, each once.
QStringList nomesChamadosDoTexto(const QString &sql);

/*
 * Screens a typed text before it is prepared, and extracts the names it uses. Each check first
 * masks the text (mascararLiterais) so that comments, literals and quoted names can neither
 * trigger nor hide a keyword. It then matches whole words with any blanks between them
 * (palavrasSeguidas). textoSomenteLeitura throws through recusar at the first rule broken, in this
 * order: control characters, NEXT VALUE FOR, GEN_ID, EXECUTE BLOCK, WITH LOCK, then more than one
 * statement. nomesDoTexto, nomesChamadosDoTexto and motivoDeEscrita read names and routine sources
 * through the same mask, and mensagemComandoRecusado turns the server's statement type into a
 * refusal.
 */
#include "firebird/somenteLeitura.h"

#include "platform/erros.h"

#include <QRegularExpression>
#include <firebird/Interface.h>

namespace {

// Every refusal raised through recusar starts with this, so the user learns that no database ran
// the text.
const QString prefixoRecusa = QStringLiteral("O texto não foi executado em nenhuma base: ");

[[noreturn]] void recusar(const QString &motivo)
{
    throw EZamErro(prefixoRecusa + motivo);
}

// These are the characters that continue a word or an unquoted name after its first letter; they
// tell where a word starts and ends.
bool ehLetraDeNome(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The text with the same length and line breaks, where comments became blanks and the
// contents of string literals and quoted names became 'x': what is left is the statement's
// own words, at the same positions as in the text.
QString mascararLiterais(const QString &sql)
{
    QString codigo = sql;
    const qsizetype n = sql.size();
    // Line breaks are kept so that a line counted in the mask is the same line in the text.
    const auto mascarar = [&codigo](qsizetype de, qsizetype ate, QChar por) {
        for (qsizetype i = de; i < ate; ++i) {
            if (codigo[i] != u'\n' && codigo[i] != u'\r')
                codigo[i] = por;
        }
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar proximo = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'-' && proximo == u'-') {
            // A line comment runs to the line break, or to the end of the text when there is none;
            // the break itself is left in place.
            qsizetype fim = sql.indexOf(u'\n', i);
            fim = fim < 0 ? n : fim;
            mascarar(i, fim, u' ');
            i = fim;
        } else if (c == u'/' && proximo == u'*') {
            qsizetype fim = sql.indexOf(QStringLiteral("*/"), i + 2);
            fim = fim < 0 ? n : fim + 2;
            mascarar(i, fim, u' ');
            i = fim;
        } else if ((c == u'q' || c == u'Q') && proximo == u'\'' && i + 2 < n &&
                   (i == 0 || !ehLetraDeNome(sql[i - 1]))) {
            // q'<...>': the literal ends at the closing delimiter followed by a quote.
            QChar fecha = sql[i + 2];
            // An opening bracket is closed by its pair; any other character closes itself, as in
            // q'!abc!'.
            if (fecha == u'(')
                fecha = u')';
            else if (fecha == u'[')
                fecha = u']';
            else if (fecha == u'{')
                fecha = u'}';
            else if (fecha == u'<')
                fecha = u'>';
            // For q'{ab}' the search finds "}'" after the opening brace and fim lands past that
            // quote, so the braces and ab become x while q and both quotes stay.
            qsizetype fim = sql.indexOf(QString(fecha) + u'\'', i + 3);
            fim = fim < 0 ? n : fim + 2;
            mascarar(i + 2, fim - 1, u'x');
            i = fim;
        } else if (c == u'\'' || c == u'"') {
            // A doubled delimiter stands for itself inside the literal.
            qsizetype j = i + 1;
            // j stops at the closing delimiter, or at n when the literal is never closed, in which
            // case the rest of the text is masked.
            while (j < n) {
                if (sql[j] == c) {
                    // For 'it''s' the scan steps over the doubled quote and ends at the last
                    // quote.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // The delimiters themselves stay, so nomesDoTexto can still find where each literal
            // starts and ends.
            mascarar(i + 1, j, u'x');
            i = j + 1;
        } else {
            ++i;
        }
    }
    return codigo;
}

// The arguments of the call whose opening parenthesis is at abre, split at the commas of
// its own level; empty when the parenthesis is not closed.
QStringList argumentosDaChamada(const QString &codigo, qsizetype abre)
{
    QStringList argumentos;
    int nivel = 0;
    qsizetype inicio = abre + 1;
    // The scan starts on the parenthesis itself, so the first step raises nivel to 1 and commas of
    // nested calls do not split: (g, f(1, 2)) gives "g" and "f(1, 2)".
    for (qsizetype i = abre; i < codigo.size(); ++i) {
        const QChar c = codigo[i];
        if (c == u'(') {
            ++nivel;
        } else if (c == u')') {
            if (--nivel == 0) {
                argumentos << codigo.mid(inicio, i - inicio).trimmed();
                return argumentos;
            }
        } else if (c == u',' && nivel == 1) {
            argumentos << codigo.mid(inicio, i - inicio).trimmed();
            inicio = i + 1;
        }
    }
    // A call that is never closed gives no arguments, and temGenIdQueAvanca counts that as a step
    // that advances.
    return {};
}

// Whether the code calls GEN_ID with a step other than the literal 0.
bool temGenIdQueAvanca(const QString &codigo)
{
    // The look-behind keeps a name that merely ends in GEN_ID from matching; with the case option
    // the pattern covers lower-case letters as well.
    static const QRegularExpression genId(QStringLiteral("(?<![A-Z0-9_$])GEN_ID\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto achados = genId.globalMatch(codigo); achados.hasNext();) {
        const QRegularExpressionMatch achado = achados.next();
        // capturedEnd() - 1 is the opening parenthesis the pattern ended on.
        const QStringList argumentos = argumentosDaChamada(codigo, achado.capturedEnd() - 1);
        // Only exactly two arguments whose second one is the text "0" pass: GEN_ID(g, 0) reads,
        // while GEN_ID(g, 1), GEN_ID(g, -1) and GEN_ID(g, 0+0) are refused.
        if (argumentos.size() != 2 || argumentos.at(1) != u"0")
            return true;
    }
    return false;
}

// A text without any GEN_ID passes.
void verificarGenId(const QString &codigo)
{
    if (temGenIdQueAvanca(codigo))
        recusar(QStringLiteral("GEN_ID com passo diferente de 0 altera o gerador. Para só "
                               "ler o valor, use GEN_ID(gerador, 0)."));
}

// A NUL ends the text where the client library reads it, so what follows would be silently
// left out; other control characters are no part of any query and come from a damaged file
// or a paste. Tab, CR and LF are blanks.
void verificarCaracteresDeControle(const QString &sql)
{
    qsizetype linha = 1;
    qsizetype inicioDaLinha = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char16_t c = sql.at(i).unicode();
        if (c == u'\n') {
            ++linha;
            inicioDaLinha = i + 1;
            continue;
        }
        // Everything from U+0020 up is accepted except DEL, including every character beyond
        // ASCII.
        if (c == u'\t' || c == u'\r' || (c >= 0x20 && c != 0x7F))
            continue;
        recusar(QStringLiteral("ele tem o caractere de controle U+%1 na posição %2 (linha %3, "
                               "coluna %4). Retire-o e execute de novo.")
                    .arg(uint(c), 4, 16, QLatin1Char('0'))
                    .arg(i + 1)
                    .arg(linha)
                    .arg(i - inicioDaLinha + 1));
    }
}

// The words as a whole, in any case, with any blanks between them.
QRegularExpression palavrasSeguidas(const QString &palavras)
{
    return QRegularExpression(QStringLiteral("(?<![A-Z0-9_$])%1(?![A-Z0-9_$])")
                                  .arg(palavras.split(u' ').join(QStringLiteral("\\s+"))),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QString textoSomenteLeitura(const QString &sql)
{
    // Control characters are sought in the raw text, before masking, so those inside comments and
    // literals are refused too.
    verificarCaracteresDeControle(sql);
    const QString codigo = mascararLiterais(sql);

    static const QRegularExpression proximoValor =
        palavrasSeguidas(QStringLiteral("NEXT VALUE FOR"));
    // These searches run on the mask, so a keyword inside a literal such as 'NEXT VALUE FOR' is
    // not refused.
    if (proximoValor.match(codigo).hasMatch())
        recusar(QStringLiteral("NEXT VALUE FOR avança o gerador em cada base. Para só ler o "
                               "valor, use GEN_ID(gerador, 0)."));
    verificarGenId(codigo);
    static const QRegularExpression bloco = palavrasSeguidas(QStringLiteral("EXECUTE BLOCK"));
    if (bloco.match(codigo).hasMatch())
        recusar(QStringLiteral("EXECUTE BLOCK pode alterar dados. Só consultas (SELECT) são "
                               "permitidas."));
    static const QRegularExpression bloqueio = palavrasSeguidas(QStringLiteral("WITH LOCK"));
    if (bloqueio.match(codigo).hasMatch())
        recusar(QStringLiteral("WITH LOCK bloqueia registros em uso por outras sessões. Só "
                               "consultas que apenas leem são permitidas."));

    // One trailing semicolon (or several) is how many people end a statement.
    qsizetype fim = codigo.size();
    // Trailing blanks and semicolons are counted on the mask, so a trailing comment goes with
    // them: "select 1; -- fim" keeps "select 1".
    while (fim > 0 && (codigo[fim - 1].isSpace() || codigo[fim - 1] == u';'))
        --fim;
    // Any semicolon left outside comments and literals separates two statements.
    if (codigo.left(fim).contains(u';'))
        recusar(QStringLiteral("ele tem mais de um comando. Execute uma consulta por vez."));

    // The cut is taken from the raw text; the mask has the same length, so the position fits both.
    return sql.left(fim);
}

QString mensagemComandoRecusado(unsigned tipo)
{
    QString comando;
    // Only the plain query type gives an empty message; the four transaction controls share one
    // wording, and any other type falls to the default.
    switch (tipo) {
    case isc_info_sql_stmt_select:
        return QString();
    case isc_info_sql_stmt_select_for_upd:
        comando = QStringLiteral("SELECT que bloqueia registros (WITH LOCK ou FOR UPDATE)");
        break;
    case isc_info_sql_stmt_insert:
        comando = QStringLiteral("INSERT");
        break;
    case isc_info_sql_stmt_update:
        comando = QStringLiteral("UPDATE");
        break;
    case isc_info_sql_stmt_delete:
        comando = QStringLiteral("DELETE");
        break;
    case isc_info_sql_stmt_ddl:
        comando = QStringLiteral("comando de definição de dados (DDL)");
        break;
    case isc_info_sql_stmt_exec_procedure:
        comando = QStringLiteral("EXECUTE PROCEDURE");
        break;
    case isc_info_sql_stmt_start_trans:
    case isc_info_sql_stmt_commit:
    case isc_info_sql_stmt_rollback:
    case isc_info_sql_stmt_savepoint:
        comando = QStringLiteral("controle de transação");
        break;
    case isc_info_sql_stmt_set_generator:
        comando = QStringLiteral("SET GENERATOR");
        break;
    default:
        comando = QStringLiteral("comando que não é consulta");
        break;
    }
    return QStringLiteral("Só consultas (SELECT) podem ser executadas; o servidor classificou "
                          "o texto como %1.")
        .arg(comando);
}

QStringList nomesDoTexto(const QString &sql)
{
    const QString codigo = mascararLiterais(sql);
    QStringList nomes;
    const auto juntar = [&nomes](const QString &nome) {
        if (!nome.isEmpty() && !nomes.contains(nome))
            nomes << nome;
    };
    qsizetype i = 0;
    while (i < codigo.size()) {
        const QChar c = codigo[i];
        // In the mask a quoted name's contents are x, so the scan reaches its real closing quote
        // at once. The name itself comes from the raw text with doubled quotes undone: "A""B"
        // gives A"B. String literals are skipped.
        if (c == u'"' || c == u'\'') {
            // The literal's or the quoted name's own contents are in the text, not the mask.
            qsizetype j = i + 1;
            while (j < codigo.size() && codigo[j] != c)
                ++j;
            if (c == u'"')
                juntar(sql.mid(i + 1, j - i - 1)
                           .replace(QStringLiteral("\"\""), QStringLiteral("\"")));
            i = j + 1;
        } else if (c.isLetter()) {
            qsizetype j = i + 1;
            while (j < codigo.size() && ehLetraDeNome(codigo[j]))
                ++j;
            // Unquoted names are upper-cased and quoted ones are kept as written.
            juntar(codigo.mid(i, j - i).toUpper());
            i = j;
        } else {
            ++i;
        }
    }
    return nomes;
}

QString motivoDeEscrita(const QString &fonte)
{
    const QString codigo = mascararLiterais(fonte);
    // GEN_ID is judged by its step, as in textoSomenteLeitura, before any keyword is looked for.
    if (temGenIdQueAvanca(codigo))
        return QStringLiteral("GEN_ID com passo diferente de 0");
    // The longer forms first, so that the reason names what the source does.
    static const QStringList comandos = {QStringLiteral("NEXT VALUE FOR"),
                                         QStringLiteral("EXECUTE STATEMENT"),
                                         QStringLiteral("AUTONOMOUS TRANSACTION"),
                                         QStringLiteral("UPDATE OR INSERT"),
                                         QStringLiteral("INSERT"),
                                         QStringLiteral("UPDATE"),
                                         QStringLiteral("DELETE"),
                                         QStringLiteral("MERGE")};
    // The patterns are built once, in the order of comandos, so index i of one list matches index
    // i of the other.
    static const std::vector<QRegularExpression> padroes = [] {
        std::vector<QRegularExpression> todos;
        for (const QString &comando : comandos)
            todos.push_back(palavrasSeguidas(comando));
        return todos;
    }();
    // The first match wins, so a source with both NEXT VALUE FOR and INSERT is reported as NEXT
    // VALUE FOR.
    for (std::size_t i = 0; i < padroes.size(); ++i) {
        if (padroes[i].match(codigo).hasMatch())
            return comandos[qsizetype(i)];
    }
    // Empty means that none of the listed commands appears outside comments and literals.
    return QString();
}

QStringList nomesChamadosDoTexto(const QString &sql)
{
    const QString codigo = mascararLiterais(sql);
    // The look-behind keeps a match from starting inside a word or right after a quote: "select
    // coalesce(a, 0) from p(1)" gives COALESCE and P.
    static const QRegularExpression chamada(
        QStringLiteral("(?<![A-Za-z0-9_$\"])([A-Za-z][A-Za-z0-9_$]*)\\s*\\("));
    QStringList nomes;
    for (auto achados = chamada.globalMatch(codigo); achados.hasNext();) {
        const QString nome = achados.next().captured(1).toUpper();
        if (!nomes.contains(nome))
            nomes << nome;
    }
    return nomes;
}

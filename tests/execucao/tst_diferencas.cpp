/*
 * Tests how outcomes from several databases are compared. Each test builds outcomes from short
 * strings with resultado, or through a TExecucao, and checks the result as text. Outcomes are
 * grouped by their rows with agruparPorDiferenca, and row-by-row differences come from
 * linhasDiferentes. The tests also check how textoTemOrdem finds ORDER BY, how TExecucao tracks
 * arrivals, repetitions and its summary, and how valorTipado turns pt-BR text into typed values.
 * The descrever helper prints each group as its header plus the "B<n>" names of its databases.
 */
#include "execucao/diferencas.h"
#include "execucao/execucao.h"
#include "firebird/conexaoZam.h"

#include <QDateTime>
#include <QtTest>

namespace {

// A database's outcome written short: rows apart by '|', values by ',', "~" for a NULL,
// "!" before a failure's message, nothing for no rows. The fields are a and b.
TResultadoBase resultado(int indice, const QString &texto)
{
    // The outcome's name is "B" plus its index, so descrever's labels and the expected strings
    // name the same database.
    TResultadoBase r;
    r.indice = indice;
    r.nome = QStringLiteral("B%1").arg(indice);
    // A leading '!' gives an outcome with a message and no fields. It counts as cancelled only
    // when the message is exactly "Cancelado", compared with case.
    if (texto.startsWith(u'!')) {
        r.erro = texto.mid(1);
        r.cancelada = r.erro == u"Cancelado";
        return r;
    }
    // A leading '#' swaps field b for c while keeping the values, so "other fields" can differ by
    // field names alone.
    r.campos = texto.startsWith(u'#') ? QStringList{"a", "c"} : QStringList{"a", "b"};
    const QString linhas = texto.startsWith(u'#') ? texto.mid(1) : texto;
    // SkipEmptyParts makes "" an outcome with fields but no rows. Within a row, "1," splits into
    // "1" and an empty, non-null text, while "~" becomes a null QString; this is what "null is not
    // empty" relies on.
    for (const QString &linha : linhas.split(u'|', Qt::SkipEmptyParts)) {
        QStringList valores;
        for (const QString &valor : linha.split(u','))
            valores << (valor == u"~" ? QString() : valor);
        r.linhas.push_back(valores);
    }
    return r;
}

// Indices follow list position, so the third text becomes B2.
std::vector<TResultadoBase> resultados(const QStringList &textos)
{
    std::vector<TResultadoBase> todos;
    for (int i = 0; i < textos.size(); ++i)
        todos.push_back(resultado(i, textos[i]));
    return todos;
}

// "cabeçalho [B0 B2]" per group, in their order.
QStringList descrever(const TDiferencas &d)
{
    // Groups are printed in the order agruparPorDiferenca returns them, and each group lists its
    // databases in its own stored order.
    QStringList grupos;
    for (int g = 0; g < int(d.grupos.size()); ++g) {
        QStringList bases;
        for (const int i : d.grupos[std::size_t(g)].bases)
            bases << QStringLiteral("B%1").arg(i);
        grupos << d.cabecalho(g) + QStringLiteral(" [") + bases.join(u' ') + u']';
    }
    return grupos;
}

} // namespace

class TstDiferencas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The default locale is set for the whole test object so that any text formatted with the
    // default locale matches the pt-BR expectations, such as a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // ordemImporta and referencia are the two grouping options. A referencia of -1 means no
    // reference database, so the majority group comes first.
    void grupos_data()
    {
        QTest::addColumn<QStringList>("bases");
        QTest::addColumn<bool>("ordemImporta");
        QTest::addColumn<int>("referencia");
        QTest::addColumn<QStringList>("esperado");

        QTest::newRow("same rows in other orders")
            << QStringList{"1,x|2,y", "2,y|1,x", "1,x|2,y"} << false << -1
            << QStringList{"Maioria: 3 bases [B0 B1 B2]"};
        // With order mattering, B1 holds the same rows as the majority but in another order, so it
        // is split off with its own note.
        QTest::newRow("order counts with ORDER BY")
            << QStringList{"1,x|2,y", "2,y|1,x", "1,x|2,y"} << true << -1
            << QStringList{"Maioria: 2 bases [B0 B2]",
                           "1 base · mesmas linhas em outra ordem [B1]"};
        QTest::newRow("one extra row")
            << QStringList{"1,x", "1,x|2,y", "1,x"} << false << -1
            << QStringList{"Maioria: 2 bases [B0 B2]", "1 base · 1 linha a mais [B1]"};
        QTest::newRow("one changed cell")
            << QStringList{"1,x|2,y", "1,x|2,z", "1,x|2,y"} << false << -1
            << QStringList{"Maioria: 2 bases [B0 B2]", "1 base · 1 linha a mais, 1 a menos [B1]"};
        QTest::newRow("rows missing")
            << QStringList{"1,x|2,y|3,z", "1,x", "1,x|2,y|3,z"} << false << -1
            << QStringList{"Maioria: 2 bases [B0 B2]", "1 base · 2 linhas a menos [B1]"};
        // Of two groups of the same size, the one whose first database comes first wins.
        QTest::newRow("tie") << QStringList{"1,x", "2,y", "2,y", "1,x"} << false << -1
                             << QStringList{"Maioria: 2 bases [B0 B3]",
                                            "2 bases · 1 linha a mais, 1 a menos [B1 B2]"};
        QTest::newRow("all different")
            << QStringList{"1,x", "2,y", "3,z"} << false << -1
            << QStringList{"Maioria: 1 base [B0]", "1 base · 1 linha a mais, 1 a menos [B1]",
                           "1 base · 1 linha a mais, 1 a menos [B2]"};
        // B1's null b differs from the empty b of B0 and B2. This is shown as one row more and one
        // less.
        QTest::newRow("null is not empty")
            << QStringList{"1,", "1,~", "1,"} << false << -1
            << QStringList{"Maioria: 2 bases [B0 B2]", "1 base · 1 linha a mais, 1 a menos [B1]"};
        // Trailing blanks are ignored: "1,x  " matches "1,x". A leading blank is not ignored, so
        // "1, x" stands apart.
        QTest::newRow("trailing blanks ignored")
            << QStringList{"1,x  ", "1,x", "1, x"} << false << -1
            << QStringList{"Maioria: 2 bases [B0 B1]", "1 base · 1 linha a mais, 1 a menos [B2]"};
        // Values that hold control characters do not run into each other.
        QTest::newRow("no value runs into the next")
            << QStringList{"1\x1f"
                           "\x02"
                           "x,y",
                           "1,x\x1f"
                           "\x02"
                           "y"}
            << false << -1
            << QStringList{"Maioria: 1 base [B0]", "1 base · 1 linha a mais, 1 a menos [B1]"};
        QTest::newRow("other fields")
            << QStringList{"1,x", "#1,x", "1,x"} << false << -1
            << QStringList{"Maioria: 2 bases [B0 B2]", "1 base · outros campos [B1]"};
        // Databases that answered come first. Failures come last, one group per message, so both
        // "Cancelado" outcomes share a group.
        QTest::newRow("no rows, failures last by message")
            << QStringList{"!Cancelado", "1,x", "", "!sem tabela", "1,x", "!Cancelado"} << false
            << -1
            << QStringList{"Maioria: 2 bases [B1 B4]", "1 base · sem linhas [B2]",
                           "2 bases · falhou: Cancelado [B0 B5]",
                           "1 base · falhou: sem tabela [B3]"};
        QTest::newRow("no rows is the majority")
            << QStringList{"", "1,x", ""} << false << -1
            << QStringList{"Maioria: 2 bases · sem linhas [B0 B2]", "1 base · 1 linha a mais [B1]"};
        // The reference B2 heads the list even though three other databases agree on another
        // answer. They are described relative to it.
        QTest::newRow("reference") << QStringList{"1,x", "1,x", "1,x|2,y", "1,x"} << false << 2
                                   << QStringList{"Igual à referência: 1 base [B2]",
                                                  "3 bases · 1 linha a menos [B0 B1 B3]"};
        QTest::newRow("reference failed")
            << QStringList{"1,x", "!sem tabela", "1,x|2,y", "1,x"} << false << 1
            << QStringList{"Maioria: 2 bases [B0 B3]", "1 base · 1 linha a mais [B2]",
                           "1 base · falhou: sem tabela [B1]"};
        // With no database answering, there is no majority header, only the failure group.
        QTest::newRow("none answered")
            << QStringList{"!a", "!a"} << false << -1 << QStringList{"2 bases · falhou: a [B0 B1]"};
    }

    void grupos()
    {
        QFETCH(QStringList, bases);
        QFETCH(bool, ordemImporta);
        QFETCH(int, referencia);
        QFETCH(QStringList, esperado);
        // The options are given in order: whether order matters, then the reference index.
        const TDiferencas d = agruparPorDiferenca(resultados(bases), {ordemImporta, referencia});
        QCOMPARE(descrever(d), esperado);
        // Every database is in the group that lists it.
        for (int i = 0; i < bases.size(); ++i) {
            // Each database's grupoDaBase entry must point to a group whose list contains that
            // database.
            const std::vector<int> &doGrupo = d.grupos.at(std::size_t(d.grupoDaBase[i])).bases;
            QVERIFY(std::find(doGrupo.begin(), doGrupo.end(), i) != doGrupo.end());
        }
        QCOMPARE(d.avisoReferencia.isEmpty(),
                 QTest::currentDataTag() != QByteArray("reference failed"));
        QCOMPARE(d.referencia, d.avisoReferencia.isEmpty() ? referencia : -1);
    }

    // A database still running is in no group.
    void baseSemFim()
    {
        std::vector<TResultadoBase> todos = resultados({"1,x", "1,x"});
        // A default outcome has no fields, rows or message. The test expects it to be treated as
        // still running, so it gets group -1 and is left out of the groups.
        TResultadoBase semFim;
        semFim.indice = 2;
        semFim.nome = QStringLiteral("B2");
        todos.push_back(semFim);
        // Empty braces mean the default options: order does not matter and there is no reference.
        const TDiferencas d = agruparPorDiferenca(todos, {});
        QCOMPARE(descrever(d), QStringList{"Maioria: 2 bases [B0 B1]"});
        QCOMPARE(d.grupoDaBase[2], -1);
    }

    void linhas_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("modelo");
        // "+" or "-", the values, and the fields marked as differing between brackets.
        QTest::addColumn<QStringList>("esperado");

        // Rows are compared as a multiset, so a reordering yields no differing rows.
        QTest::newRow("equal in another order") << "1,x|2,y"
                                                << "2,y|1,x" << QStringList{};
        // "2,z" and "2,y" share field a, so they are reported as a pair with only b marked. Row
        // "3,w", equal in both, is not reported.
        QTest::newRow("changed cell paired")
            << "1,x|2,z|3,w"
            << "1,x|2,y|3,w" << QStringList{"+2,z [b]", "-2,y [b]"};
        // Rows that share no field value are listed apart, with no fields marked.
        QTest::newRow("extra and missing unpaired") << "1,x|9,q"
                                                    << "1,x|5,r" << QStringList{"+9,q", "-5,r"};
        // The second "1,x" has no partner in the model, so the duplicate counts as one extra row.
        QTest::newRow("duplicate counted") << "1,x|1,x"
                                           << "1,x" << QStringList{"+1,x"};
        QTest::newRow("null against empty") << "1,~"
                                            << "1," << QStringList{"+1,~ [b]", "-1, [b]"};
    }

    // aMais marks a row found in base but not in modelo, and a row without it is one found only in
    // modelo. diferentes holds one flag per field, indexed like campos.
    void linhas()
    {
        QFETCH(QString, base);
        QFETCH(QString, modelo);
        QFETCH(QStringList, esperado);
        const QStringList campos{"a", "b"};
        QStringList obtido;
        for (const TLinhaDiferente &l :
             linhasDiferentes(resultado(0, base), resultado(1, modelo))) {
            QStringList valores;
            for (const QString &v : l.valores)
                valores << (v.isNull() ? QStringLiteral("~") : v);
            QStringList marcados;
            for (std::size_t c = 0; c < l.diferentes.size(); ++c) {
                if (l.diferentes[c])
                    marcados << campos[qsizetype(c)];
            }
            obtido << (l.aMais ? u'+' : u'-') + valores.join(u',') +
                          (marcados.isEmpty() ? QString()
                                              : QStringLiteral(" [%1]").arg(marcados.join(u',')));
        }
        QCOMPARE(obtido, esperado);
    }

    // The expectation is that ORDER BY counts only as two whole keywords outside literals,
    // comments and quoted names, in any case and across line breaks.
    void ordem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("temOrdem");
        QTest::newRow("plain") << "select a from t" << false;
        QTest::newRow("order by") << "select a from t\norder  by 1" << true;
        QTest::newRow("lower case across lines") << "select a from t order\nby a" << true;
        QTest::newRow("in a literal") << "select 'order by' from t" << false;
        QTest::newRow("in a comment") << "select a from t -- order by a\n" << false;
        QTest::newRow("in a block comment") << "select a /* order by */ from t" << false;
        QTest::newRow("quoted name") << "select \"ORDER BY\" from t" << false;
        QTest::newRow("a word that ends in order") << "select reorder by from t" << false;
    }

    void ordem()
    {
        QFETCH(QString, sql);
        QFETCH(bool, temOrdem);
        QCOMPARE(textoTemOrdem(sql), temOrdem);
    }

    // The run's value: outcomes at their own positions, arrival order, a repetition.
    void execucao()
    {
        // Three databases registered as Alfa, Beta and Gama on a standalone host give the run its
        // size and its names.
        std::vector<TZamDadosItemPtr> bases;
        for (const char *nome : {"Alfa", "Beta", "Gama"}) {
            auto registro = std::make_shared<TZamDadosItem>(TZamDadosHost::avulso("/srv/zam"));
            registro->Setnome(QString::fromLatin1(nome));
            bases.push_back(registro);
        }
        TExecucao execucao(QStringLiteral("select 1"), bases,
                           QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Outcomes arrive out of position, B2 then B0. ordemDeChegada keeps that order while
        // resultados is indexed by position.
        std::vector<TResultadoBase> lote = {resultado(2, "1,x"), resultado(0, "!falhou")};
        execucao.adicionar(lote);
        QCOMPARE(execucao.ordemDeChegada(), (std::vector<int>{2, 0}));
        QVERIFY(!execucao.completa());
        // Beta has not arrived yet, but its entry already carries the registered name.
        QCOMPARE(execucao.resultados()[1].nome, QStringLiteral("Beta"));
        QVERIFY(!execucao.concluida(1));
        lote = {resultado(1, "")};
        execucao.adicionar(lote);
        QVERIFY(execucao.completa());
        QCOMPARE(execucao.falhas(), std::vector<int>{0});
        // The argument is in milliseconds, so 1500 becomes "1,5 s" with the run's pt-BR decimal
        // comma.
        QCOMPARE(execucao.resumo(1500).texto(),
                 QStringLiteral(
                     "3 bases · 1 com resultado · 1 sem linhas · 1 falha · 0 canceladas · 1,5 s"));

        // Reopening the failed B0 drops it from the arrival order and from the finished set.
        execucao.reabrir(execucao.falhas());
        QCOMPARE(execucao.ordemDeChegada(), (std::vector<int>{2, 1}));
        QVERIFY(!execucao.concluida(0));
        // The reopened entry keeps the name its earlier outcome carried ("B0" from the helper)
        // rather than the registered "Alfa".
        QCOMPARE(execucao.resultados()[0].nome, QStringLiteral("B0"));
        lote = {resultado(0, "!Cancelado")};
        execucao.adicionar(lote);
        // The summary counts the whole run, not the repetition alone.
        QCOMPARE(execucao.resumo(0).texto(),
                 QStringLiteral(
                     "3 bases · 1 com resultado · 1 sem linhas · 0 falhas · 1 cancelada · 0,0 s"));
    }

    // The inputs use pt-BR forms: decimal comma, day/month/year dates and a comma before
    // milliseconds.
    void valorTipado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QVariant>("esperado");
        QTest::newRow("null") << QString() << int(TTipoCampoZam::Texto) << QVariant();
        QTest::newRow("empty text")
            << QString("") << int(TTipoCampoZam::Texto) << QVariant(QString(""));
        QTest::newRow("integer") << "-42" << int(TTipoCampoZam::Inteiro)
                                 << QVariant(qlonglong(-42));
        QTest::newRow("numeric") << "1234,50" << int(TTipoCampoZam::Numerico) << QVariant(1234.5);
        QTest::newRow("float") << "-1,25e-10" << int(TTipoCampoZam::Flutuante)
                               << QVariant(-1.25e-10);
        QTest::newRow("date") << "31/01/2024" << int(TTipoCampoZam::Data)
                              << QVariant(QDate(2024, 1, 31));
        QTest::newRow("time") << "13:45:06,789" << int(TTipoCampoZam::Hora)
                              << QVariant(QTime(13, 45, 6, 789));
        QTest::newRow("timestamp") << "31/01/2024 00:00:00" << int(TTipoCampoZam::DataHora)
                                   << QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
        QTest::newRow("boolean") << "TRUE" << int(TTipoCampoZam::Booleano) << QVariant(true);
        // Text that does not parse as its field's type is returned unchanged as a QString.
        QTest::newRow("not a number stays text")
            << "abc" << int(TTipoCampoZam::Inteiro) << QVariant(QString("abc"));
    }

    void valorTipado()
    {
        QFETCH(QString, texto);
        QFETCH(int, tipo);
        QFETCH(QVariant, esperado);
        const QVariant obtido = TExecucao::valorTipado(
            texto, TTipoCampoZam(tipo), QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The meta types are compared first, so a qlonglong is told apart from an int and a null
        // from an empty text.
        QCOMPARE(obtido.metaType(), esperado.metaType());
        QCOMPARE(obtido, esperado);
    }
};

QTEST_GUILESS_MAIN(TstDiferencas)
#include "tst_diferencas.moc"

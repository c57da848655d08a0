/*
 * Tests the window of stored runs. The cases cover TListaExecucoes filtering and cell text, the
 * cleaning done by nomeDeArquivoDaVerificacao, the header of a check's result, and the
 * TFormExecucoes dialog driven by keys and clicks. The helpers build three TExecucaoGuardada
 * records listed newest first, and ids reads back which of them the list keeps visible. The time
 * zone is set in initTestCase before any case formats a time. The dialog cases find widgets by
 * object name and watch the abrir and comparar signals with QSignalSpy.
 */
#include "platform/caminhos.h"
#include "sql/execucoesGuardadas.h"
#include "sql/formExecucoes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimeZone>
#include <QtTest>

namespace {

TExecucaoGuardada guardada(const QString &id, const QString &sql, int bases = 3, int falhas = 0)
{
    TExecucaoGuardada dados;
    dados.id = id;
    dados.pasta = QStringLiteral("/srv/zam7");
    dados.sql = sql;
    // The time is given in UTC, so the local time shown depends only on the TZ set in
    // initTestCase.
    dados.quando = QDateTime(QDate(2026, 12, 13), QTime(9, 15, 42), Qt::UTC);
    dados.bases = bases;
    dados.falhas = falhas;
    return dados;
}

// Newest first, as the store lists them.
std::vector<TExecucaoGuardada> guardadas()
{
    // Run "3" has 10 bases, 2 failures and a line break in its SQL; the other two keep the
    // defaults of 3 bases and no failures.
    return {guardada("3", "select ultimo\nfrom zamdef", 10, 2),
            guardada("2", "select count(*) from TRABALHADOR where situacao='1'"),
            guardada("1", "select nome from empresa")};
}

QStringList ids(const TListaExecucoes &lista)
{
    QStringList vistos;
    // visivel(l) is the l-th run still shown after filtering, in the list's order.
    for (int l = 0; l < int(lista.visiveis().size()); ++l)
        vistos << lista.visivel(l).id;
    return vistos;
}

} // namespace

class TstExecucoesJanela : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // TZ is set before any case runs, so local-time cells come out in São Paulo time.
    void initTestCase() { qputenv("TZ", "America/Sao_Paulo"); }

    void filtrar_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QStringList>("esperados");
        QTest::newRow("empty keeps all, newest first") << "" << QStringList{"3", "2", "1"};
        // A filter of blanks only behaves like an empty one.
        QTest::newRow("blanks only keep all") << "  \t " << QStringList{"3", "2", "1"};
        QTest::newRow("one word, any case") << "ZAMDEF" << QStringList{"3"};
        QTest::newRow("a word shared") << "select" << QStringList{"3", "2", "1"};
        // Words are matched separately and case-insensitively; every word must appear, in any
        // order.
        QTest::newRow("every word, any order") << "situacao trabalhador" << QStringList{"2"};
        QTest::newRow("one word missing") << "trabalhador empresa" << QStringList{};
        // Each word is looked up on its own, so "ultimo" and "from" both match even though a line
        // break separates them in the SQL.
        QTest::newRow("across a line break of the text") << "ultimo from" << QStringList{"3"};
        QTest::newRow("a word with quotes") << "='1'" << QStringList{"2"};
    }
    void filtrar()
    {
        QFETCH(QString, filtro);
        QFETCH(QStringList, esperados);
        TListaExecucoes lista(guardadas());
        // A filter that keeps nothing is applied first, so the case shows that the next filter
        // starts again from every run instead of narrowing the last result.
        lista.filtrar(QStringLiteral("nada disso"));
        lista.filtrar(filtro);
        QCOMPARE(ids(lista), esperados);
    }

    void celulas_data()
    {
        QTest::addColumn<QString>("verificacao");
        QTest::addColumn<QStringList>("esperadas");
        // 09:15 UTC is 06:15 in São Paulo.
        QTest::newRow("a run") << ""
                               << QStringList{"13/12/2026 06:15", "select ultimo from zamdef", "10",
                                              "2"};
        // A check's name is put in brackets before the SQL, and the SQL's line break becomes a
        // space.
        QTest::newRow("a check's run")
            << "Versão"
            << QStringList{"13/12/2026 06:15", "[Versão] select ultimo from zamdef", "10", "2"};
    }
    void celulas()
    {
        QFETCH(QString, verificacao);
        QFETCH(QStringList, esperadas);
        TExecucaoGuardada execucao = guardadas().front();
        execucao.verificacao = verificacao;
        // celulas is static and works from the stored run alone.
        QCOMPARE(TListaExecucoes::celulas(execucao), esperadas);
    }

    void nomeDeArquivo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("plain, accents kept") << "Versão das definições"
                                             << "Versão das definições";
        // Both path separators become underscores.
        QTest::newRow("path separators") << "a/b\\c"
                                         << "a_b_c";
        QTest::newRow("characters Windows refuses") << "x<y>:\"|?*"
                                                    << "x_y______";
        QTest::newRow("control characters") << QStringLiteral("um\ndois\tfim") << "um_dois_fim";
        QTest::newRow("blanks made single") << "  muito   espaço  "
                                            << "muito espaço";
        // Dots at both ends are removed.
        QTest::newRow("dots at the ends") << "..oculta."
                                          << "oculta";
        // Two dots inside the name are merged into one.
        QTest::newRow("two dots inside") << "versão 7..3"
                                         << "versão 7.3";
        // A name that would be ".." falls back to "verificacao", as the blanks-only name does.
        QTest::newRow("the folder above") << ".."
                                          << "verificacao";
        // Separators become underscores before the blanks are trimmed, so something is left and no
        // fallback applies.
        QTest::newRow("nothing left") << " /// "
                                      << "___";
        QTest::newRow("only blanks") << "   "
                                     << "verificacao";
        // Reserved device names get a leading underscore, in any case and even with an extension;
        // a longer word that starts like one does not.
        QTest::newRow("a device name") << "con"
                                       << "_con";
        QTest::newRow("a device name with an extension") << "LPT1.txt"
                                                         << "_LPT1.txt";
        QTest::newRow("like a device name") << "console"
                                            << "console";
        // Names are cut to 100 characters.
        QTest::newRow("long, cut") << QString(150, u'a') << QString(100, u'a');
        QTest::newRow("long, cut before a blank")
            << QString(99, u'a') + QStringLiteral(" b") << QString(99, u'a');
        QTest::newRow("long, not through a character")
            << QString(99, u'a') + QStringLiteral("😀") << QString(99, u'a');
    }
    void nomeDeArquivo()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        const QString arquivo = nomeDeArquivoDaVerificacao(nome);
        QCOMPARE(arquivo, esperado);
        // Every result must also pass nomePastaValido.
        QVERIFY2(nomePastaValido(arquivo), qPrintable(arquivo));
    }

    void cabecalhoDaVerificacao_data()
    {
        QTest::addColumn<int>("excecoes");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("none") << 0 << "Versão: ok";
        QTest::newRow("one") << 1 << "Versão: 1 exceção";
        QTest::newRow("two") << 2 << "Versão: 2 exceções";
    }
    void cabecalhoDaVerificacao()
    {
        QFETCH(int, excecoes);
        QFETCH(QString, esperado);
        TExcecoesDaVerificacao feita{QStringLiteral("Versão"), {}};
        // Only the number of exceptions matters to the header, so default-made entries are enough.
        feita.excecoes.resize(std::size_t(excecoes));
        QCOMPARE(TExecutaSqlsPorVerificacao::cabecalho(feita), esperado);
    }

    // The dialog: the filter narrows the lines as it is typed, the newest left is current, a
    // run is asked for by Enter, by "Abrir" or by "Comparar com esta"; unreadable runs are
    // one line.
    void dialogo_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("podeComparar");
        QTest::addColumn<QString>("abrir");
        QTest::addColumn<QString>("comparar");
        // Typing "count" leaves only run "2", and Enter in the filter opens the first run left.
        QTest::newRow("Enter in the filter opens the first left") << "count"
                                                                  << "enter" << true << "2"
                                                                  << "";
        QTest::newRow("Abrir with no filter") << ""
                                              << "abrir" << true << "3"
                                              << "";
        QTest::newRow("compared with the one picked") << "empresa"
                                                      << "comparar" << true << ""
                                                      << "1";
        // With comparing not allowed, the button is disabled and the click emits nothing.
        QTest::newRow("nothing to compare") << "empresa"
                                            << "comparar" << false << ""
                                            << "";
        // "xyz" leaves no rows, so Abrir has nothing to open and emits nothing.
        QTest::newRow("nothing left to open") << "xyz"
                                              << "abrir" << true << ""
                                              << "";
    }
    void dialogo()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, como);
        QFETCH(bool, podeComparar);
        QFETCH(QString, abrir);
        QFETCH(QString, comparar);
        // The second argument holds one message per unreadable stored run; a single message gives
        // the singular notice.
        TFormExecucoes dialogo(guardadas(), {QStringLiteral("a.zdexec: danificado")}, podeComparar);
        dialogo.show();
        // The dialog must be exposed before the visibility checks and simulated input can reach
        // its widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
        QSignalSpy abertas(&dialogo, &TFormExecucoes::abrir);
        QSignalSpy comparadas(&dialogo, &TFormExecucoes::comparar);
        auto *filtro = dialogo.findChild<QLineEdit *>("edtFiltro");
        auto *tabela = dialogo.findChild<QTableWidget *>("tbExecucoes");
        auto *avisos = dialogo.findChild<QLabel *>("lblAvisos");
        QVERIFY(filtro && tabela && avisos);
        QVERIFY(avisos->isVisible());
        QCOMPARE(avisos->text(),
                 QStringLiteral("1 execução guardada não pôde ser lida e foi ignorada."));
        QCOMPARE(tabela->rowCount(), 3);
        // keyClicks types one character at a time, and the table narrows as each one arrives.
        QTest::keyClicks(filtro, digitado);
        QCOMPARE(tabela->rowCount(), int(dialogo.lista().visiveis().size()));
        for (int l = 0; l < tabela->rowCount(); ++l)
            QVERIFY(tabela->item(l, 1)->text().contains(digitado, Qt::CaseInsensitive));
        auto *btnComparar = dialogo.findChild<QPushButton *>("btnCompararCom");
        // Comparing needs both permission and at least one row left.
        QCOMPARE(btnComparar->isEnabled(), podeComparar && tabela->rowCount() > 0);
        if (como == u"enter")
            QTest::keyClick(filtro, Qt::Key_Return);
        else if (como == u"abrir")
            QTest::mouseClick(dialogo.findChild<QPushButton *>("btnAbrir"), Qt::LeftButton);
        else
            QTest::mouseClick(btnComparar, Qt::LeftButton);
        QCOMPARE(abertas.count(), abrir.isEmpty() ? 0 : 1);
        QCOMPARE(comparadas.count(), comparar.isEmpty() ? 0 : 1);
        // Each signal carries the chosen run's id as its first argument.
        if (!abrir.isEmpty())
            QCOMPARE(abertas.front().front().toString(), abrir);
        if (!comparar.isEmpty())
            QCOMPARE(comparadas.front().front().toString(), comparar);
        // The dialog closes only when it has emitted one of the two signals.
        QCOMPARE(dialogo.isVisible(), abrir.isEmpty() && comparar.isEmpty());
    }

    // The columns of a line, and several unreadable runs in one line.
    void dialogoLinhas()
    {
        // Two messages give the plural notice.
        TFormExecucoes dialogo(guardadas(), {"a", "b"}, true);
        auto *tabela = dialogo.findChild<QTableWidget *>("tbExecucoes");
        QCOMPARE(tabela->columnCount(), 4);
        QStringList cabecalho;
        for (int c = 0; c < 4; ++c)
            cabecalho << tabela->horizontalHeaderItem(c)->text();
        QCOMPARE(cabecalho, QStringList({"Quando", "Texto", "Bases", "Falhas"}));
        QStringList linha;
        for (int c = 0; c < 4; ++c)
            linha << tabela->item(0, c)->text();
        // Row 0 is the newest run, and its four cells match celulas for it.
        QCOMPARE(linha, TListaExecucoes::celulas(guardadas().front()));
        // The tooltip keeps the full SQL, line break included, while the cell shows it on one
        // line.
        QCOMPARE(tabela->item(0, 1)->toolTip(), guardadas().front().sql);
        QCOMPARE(dialogo.findChild<QLabel *>("lblAvisos")->text(),
                 QStringLiteral("2 execuções guardadas não puderam ser lidas e foram ignoradas."));
        TFormExecucoes semAvisos(guardadas(), {}, true);
        semAvisos.show();
        // With no messages, the notice stays hidden even after the dialog is shown.
        QVERIFY(!semAvisos.findChild<QLabel *>("lblAvisos")->isVisible());
    }
};

QTEST_MAIN(TstExecucoesJanela)
#include "tst_execucoesJanela.moc"

/*
 * Checks the store of runs and the comparison of runs without a database. Runs are built from
 * short text specs by execucaoEscrita, then saved, listed and reopened. descrever flattens a run
 * into comparable text lines, so a whole round trip is checked with one QCOMPARE. Some tests write
 * store files by hand, in the first format through noFormatoUm or as cut copies of a real file, to
 * see older files read and damaged ones refused with their path. The rest feed pairs of runs to
 * compararExecucoes and jsonl text to execucaoDeJsonl. Each test makes its own QTemporaryDir, so
 * no store is shared between tests.
 */
#include "execucao/armazemExecucoes.h"
#include "execucao/comparacaoExecucoes.h"
#include "execucao/linhasCompactas.h"
#include "execucaoEscrita.h"
#include "firebird/comandoZam.h"
#include "platform/erros.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Data folder recorded in each saved run; listar and anterior filter by it, and mesmaPasta writes
// it in other spellings.
const QString pasta = QStringLiteral("/srv/zam7");

// Everything a stored run must give back, as one comparable text per database.
QStringList descrever(const TExecucao &e)
{
    // One line per database, then one line for the whole run; two runs are equal here only if
    // every field descrever reads matches.
    QStringList texto;
    for (const TResultadoBase &r : e.resultados()) {
        QStringList linhas;
        for (const TLinhaTexto linha : r.linhas) {
            QStringList valores;
            for (const QString &valor : linha)
                valores << (valor.isNull() ? QStringLiteral("NULL") : u'"' + valor + u'"');
            linhas << valores.join(u',');
        }
        QStringList tipos;
        for (const TTipoCampoZam tipo : r.tipos)
            tipos << QString::number(int(tipo));
        // The three lists go through one multi-argument arg() call, which fills %4, %5 and %6 in a
        // single pass, so a value that itself holds something like "%7" is not filled again by the
        // later arg() calls.
        texto << QStringLiteral("%1 %2 fim=%3 [%4] (%5) {%6} ms=%7 erro=%8 c=%9 r=%10 path=%11")
                     .arg(r.indice)
                     .arg(r.nome)
                     .arg(e.concluida(r.indice))
                     .arg(r.campos.join(u','), tipos.join(u','), linhas.join(u'|'))
                     .arg(r.ms)
                     .arg(r.erro)
                     .arg(r.cancelada)
                     .arg(r.recusadaPorRotina)
                     .arg(r.registro ? r.registro->Getpath() : QString());
    }
    // Arrival order, SQL text and locale belong to the run, not to one database, so they go in a
    // final line of their own.
    QStringList chegada;
    for (const int i : e.ordemDeChegada())
        chegada << QString::number(i);
    texto << QStringLiteral("chegada ") + chegada.join(u' ') + QStringLiteral(" sql ") + e.sql() +
                 QStringLiteral(" local ") + e.local().name();
    return texto;
}

// One "name: verdict" line per compared database, in the order compararExecucoes returns them;
// comparar_data expects that order exactly, e.g. NOVA, a, VELHA.
QStringList descrever(const std::vector<TBaseComparada> &comparadas, const TExecucao &anterior,
                      const TExecucao &atual)
{
    QStringList texto;
    for (const TBaseComparada &base : comparadas)
        texto << base.nome + QStringLiteral(": ") + descricaoDaComparada(base, anterior, atual);
    return texto;
}

// Writes the bytes over any file at the path. A failed QVERIFY or QCOMPARE here is recorded, but
// it ends only this helper; the caller keeps going.
void gravarArquivo(const QString &caminho, const QByteArray &bytes)
{
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    QCOMPARE(arquivo.write(bytes), bytes.size());
}

// A stored run as the first version of the store wrote it: the header line, then the whole
// body compressed at once, the outcomes after their count. Files of users are in it.
QByteArray noFormatoUm(const TExecucaoGuardada &dados, const TExecucao &e)
{
    // The body is one QDataStream at Qt_6_0: locale name, every database's name, the number of
    // outcomes, then each outcome in arrival order.
    QByteArray corpo;
    QDataStream fluxo(&corpo, QIODevice::WriteOnly);
    fluxo.setVersion(QDataStream::Qt_6_0);
    QStringList nomes;
    for (const TResultadoBase &r : e.resultados())
        nomes << r.nome;
    // The count is the arrival order's size, not the number of names, so a database that never
    // ended (a spec with no "=", such as "D") is named but has no outcome in the body.
    fluxo << e.local().name() << nomes << quint64(e.ordemDeChegada().size());
    for (const int i : e.ordemDeChegada()) {
        const TResultadoBase &r = e.resultados()[std::size_t(i)];
        QList<qint32> tipos;
        for (const TTipoCampoZam tipo : r.tipos)
            tipos << qint32(tipo);
        // Each outcome carries its own index, because the outcomes follow arrival order and the
        // reader must put each one back in its place.
        fluxo << qint32(r.indice) << r.campos << tipos << quint64(r.linhas.size());
        for (const TLinhaTexto linha : r.linhas)
            fluxo << linha.lista();
        fluxo << qint64(r.ms) << r.erro << r.cancelada << r.recusadaPorRotina;
    }
    const QJsonObject cabecalho{{"formato", 1},
                                {"pasta", dados.pasta},
                                {"sql", dados.sql},
                                {"quando", dados.quando.toString(Qt::ISODateWithMs)},
                                {"ms", dados.ms},
                                {"bases", dados.bases},
                                {"com_resultado", dados.comResultado},
                                {"falhas", dados.falhas},
                                {"verificacao", dados.verificacao}};
    // The header is compact JSON and holds no newline, so the first '\n' in the file ends it;
    // arquivoDanificado cuts at that byte. Everything after it is the body, compressed as a whole
    // at level 1.
    return QJsonDocument(cabecalho).toJson(QJsonDocument::Compact) + '\n' + qCompress(corpo, 1);
}

} // namespace

// Each private slot is one Qt Test case; a slot named with _data supplies the rows for the slot of
// the same name.
class TstExecucoesGuardadas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every kind of value and outcome comes back as it went, the order of arrival included.
    void guardarELer()
    {
        QTemporaryDir dir;
        const TArmazemExecucoes armazem(dir.path());
        // One spec per database, parsed by execucaoEscrita: rows with separators and trailing
        // spaces, a cancellation, an empty result, an error over two lines and a database with no
        // outcome yet. The SQL text has non-ASCII characters to test the text encoding.
        TExecucao original = execucaoEscrita({"CLIENTE_A=1,x|~,|2,  ", "B=!Cancelado",
                                              "vazia=", "C=!arithmetic exception\nlinha 2", "D"},
                                             QStringLiteral("select a, b from t -- ç😀"));
        // A late outcome for database 4 ("D"), added after the others, so arrival order ends with
        // 4. Its DataHora type lets valorTipado be checked below. Name and registry are copied
        // from the original so the path in descrever still matches.
        std::vector<TResultadoBase> tarde(1);
        tarde[0].indice = 4;
        tarde[0].campos = QStringList{"x"};
        tarde[0].tipos = {TTipoCampoZam::DataHora};
        tarde[0].linhas = {{QStringLiteral("31/01/2024 13:45:06")}};
        tarde[0].ms = 1234;
        tarde[0].recusadaPorRotina = true;
        tarde[0].nome = original.resultados()[4].nome;
        tarde[0].registro = original.resultados()[4].registro;
        original.adicionar(tarde);

        TExecucaoGuardada dados;
        dados.pasta = pasta;
        dados.sql = original.sql();
        dados.ms = 987;
        dados.bases = 5;
        dados.falhas = 2;
        // guardar returns the record as stored, with id and quando filled in; dados.quando is
        // never set here, so the time read back is compared with the returned one.
        const TExecucaoGuardada guardada = armazem.guardar(dados, original);
        QVERIFY(!guardada.id.isEmpty());

        TExecucaoGuardada lidos;
        const TExecucao lida = armazem.abrir(guardada.id, &lidos);
        QCOMPARE(descrever(lida), descrever(original));
        QCOMPARE(lidos.sql, original.sql());
        QCOMPARE(lidos.pasta, pasta);
        QCOMPARE(lidos.ms, 987);
        QCOMPARE(lidos.falhas, 2);
        QCOMPARE(lidos.quando, guardada.quando);
        // valorTipado turns the stored text back into a value by its field type: "31/01/2024
        // 13:45:06" under DataHora becomes the QDateTime 2024-01-31 13:45:06.
        QCOMPARE(lida.valorTipado(lida.resultados()[4], 0, 0),
                 QVariant(QDateTime(QDate(2024, 1, 31), QTime(13, 45, 6))));
    }

    // A run stored by an earlier version of the program lists and opens as it was.
    void formatoAnterior()
    {
        QTemporaryDir dir;
        const TArmazemExecucoes armazem(dir.path());
        const TExecucao original = execucaoEscrita({"A=1,x|~,|2,  ", "B=!Cancelado", "C=", "D"},
                                                   QStringLiteral("select a, b from t -- ç"));
        TExecucaoGuardada dados;
        dados.pasta = pasta;
        dados.sql = original.sql();
        // A fixed UTC moment, so the hand-made id below can use the same date and time.
        dados.quando = QDateTime(QDate(2026, 11, 30), QTime(9, 15), Qt::UTC);
        dados.ms = 321;
        dados.bases = 4;
        dados.falhas = 1;
        const QString id = QStringLiteral("20261130T091500000-77");
        // Written straight to the store folder under id + extensao, the name listar looks for,
        // bypassing guardar.
        gravarArquivo(dir.filePath(id + TArmazemExecucoes::extensao), noFormatoUm(dados, original));

        QStringList avisos;
        const std::vector<TExecucaoGuardada> lista = armazem.listar(pasta, &avisos);
        // No warnings: the first-format header was parsed, not skipped as damaged.
        QCOMPARE(avisos, QStringList());
        QCOMPARE(lista.size(), std::size_t(1));
        QCOMPARE(lista[0].id, id);
        QCOMPARE(lista[0].ms, 321);
        QCOMPARE(descrever(armazem.abrir(id)), descrever(original));
    }

    // A run stored database by database as they end holds what the run held, the rows kept
    // compactly (in memory or in a temporary file) read into it; a store given up before its
    // end leaves nothing behind.
    void guardarAoChegar_data()
    {
        QTest::addColumn<qint64>("limite");
        // limitePadrao keeps the rows of these small results in memory; a limit of 0 sends them to
        // a temporary file.
        QTest::newRow("rows in memory") << TLinhasCompactas::limitePadrao;
        QTest::newRow("rows in a file") << qint64(0);
    }
    void guardarAoChegar()
    {
        QFETCH(qint64, limite);
        QTemporaryDir dir;
        const TArmazemExecucoes armazem(dir.path());
        const TExecucao original =
            execucaoEscrita({"A=1,x|~,|2,  ", "B=!Cancelado", "vazia=", "C=3,ç😀|4,a\nb", "D"});
        QStringList nomes;
        for (const TResultadoBase &r : original.resultados())
            nomes << r.nome;
        {
            // A TGravacaoExecucao destroyed without concluir must leave no file in the folder,
            // hidden temporaries included.
            TGravacaoExecucao abandonada(armazem, nomes, original.local());
            abandonada.adicionar(original.resultados()[0]);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        TGravacaoExecucao gravacao(armazem, nomes, original.local());
        for (const int i : original.ordemDeChegada()) {
            TResultadoBase r = original.resultados()[std::size_t(i)];
            // Each outcome's rows are moved into a TLinhasCompactas and r.linhas is emptied, so
            // the store must read the rows from the compact form.
            auto compactas = std::make_shared<TLinhasCompactas>(2, limite);
            for (const TLinhaTexto linha : r.linhas)
                compactas->adicionar(linha);
            compactas->concluir();
            r.linhas.clear();
            r.compactas = std::move(compactas);
            gravacao.adicionar(r);
        }
        TExecucaoGuardada dados;
        dados.pasta = pasta;
        dados.sql = original.sql();
        const QString id = gravacao.concluir(dados).id;
        // After concluir the folder holds the finished file and nothing else.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{id + TArmazemExecucoes::extensao});
        QCOMPARE(descrever(armazem.abrir(id)), descrever(original));
    }

    // The newest runs are kept; listing is newest first, by data folder; the previous run of a
    // text is found among other texts and folders.
    void limiteEAnterior()
    {
        QTemporaryDir dir;
        // The second argument keeps at most 3 runs; five are saved below and the count of files is
        // checked against 3.
        const TArmazemExecucoes armazem(dir.path(), 3);
        const QDateTime inicio(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
        QStringList ids;
        for (int i = 0; i < 5; ++i) {
            TExecucaoGuardada dados;
            // Run 3 uses another folder and run 2 another text; the other runs share folder and
            // text.
            dados.pasta = i == 3 ? QStringLiteral("/outra") : pasta;
            dados.sql = i == 2 ? QStringLiteral("select 2") : QStringLiteral("select 1");
            // One day apart, so "newest" follows i and runs 0 and 1 are the two removed.
            dados.quando = inicio.addDays(i);
            ids << armazem.guardar(dados, execucaoEscrita({"A=1,x"}, dados.sql)).id;
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
        QStringList listadas;
        for (const TExecucaoGuardada &g : armazem.listar(pasta))
            listadas << g.id;
        // The kept runs are 2, 3 and 4; run 3 is in /outra, so listing pasta gives run 4, then run
        // 2, newest first.
        QCOMPARE(listadas, (QStringList{ids[4], ids[2]}));
        // With no folder given, every kept run is listed: 3.
        QCOMPARE(armazem.listar().size(), std::size_t(3));

        const auto anterior =
            armazem.anterior(pasta, QStringLiteral("select 1"), QString(), ids[4]);
        // The run of day 1 was removed; of the other runs, day 3 is another text and day 4
        // another folder.
        QVERIFY(!anterior);
        // With nothing excluded, the newest run of "select 1" in pasta is run 4.
        QCOMPARE(armazem.anterior(pasta, QStringLiteral("select 1"), QString())->id, ids[4]);
        QCOMPARE(armazem.anterior(pasta, QStringLiteral("select 2"), QString())->id, ids[2]);
        // No run was saved with the check "chk", so none is found.
        QVERIFY(!armazem.anterior(pasta, QStringLiteral("select 1"), QStringLiteral("chk")));
        // Run 0 was removed by the limit, so opening it throws.
        QVERIFY_THROWS_EXCEPTION(EZamErro, armazem.abrir(ids[0]));
        // An id that climbs out of the store folder is refused.
        QVERIFY_THROWS_EXCEPTION(EZamErro, armazem.abrir(QStringLiteral("../") + ids[4]));
    }

    // A data folder is the same however its separators and its end are written, and no other
    // for a prefix of it or a folder inside it.
    void mesmaPasta_data()
    {
        QTest::addColumn<QString>("escrita");
        QTest::addColumn<bool>("mesma");
        QTest::newRow("as stored") << "/srv/zam7" << true;
        QTest::newRow("a slash at the end") << "/srv/zam7/" << true;
        QTest::newRow("two slashes at the end") << "/srv/zam7//" << true;
        // Backslashes count as separators here, and the trailing one is dropped as well.
        QTest::newRow("backslashes") << "\\srv\\zam7\\" << true;
        QTest::newRow("a prefix") << "/srv/zam" << false;
        QTest::newRow("a folder inside") << "/srv/zam7/x" << false;
        QTest::newRow("the root") << "/" << false;
    }
    void mesmaPasta()
    {
        QFETCH(QString, escrita);
        QFETCH(bool, mesma);
        QTemporaryDir dir;
        const TArmazemExecucoes armazem(dir.path());
        TExecucaoGuardada dados;
        dados.pasta = pasta;
        dados.sql = QStringLiteral("select 1");
        dados.quando = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
        const QString id = armazem.guardar(dados, execucaoEscrita({"A=1,x"}, dados.sql)).id;
        // listar and anterior must agree: both find the run for the same spelling of the folder
        // and miss it for a prefix, a subfolder or the root.
        QCOMPARE(armazem.listar(escrita).size(), std::size_t(mesma ? 1 : 0));
        const auto anterior = armazem.anterior(escrita, dados.sql, QString());
        QCOMPARE(anterior ? anterior->id : QString(), mesma ? id : QString());
    }

    // A damaged file is skipped with a warning when listing and refused, named, when opened;
    // the runs beside it stay readable.
    void arquivoDanificado_data()
    {
        // A negative cut drops that many bytes from the end; a positive one keeps that many from
        // the start; -1 keeps the header line and appends lixo; 0 leaves an empty file.
        QTest::addColumn<int>("corte");
        QTest::addColumn<QByteArray>("lixo");
        QTest::newRow("cut in the data") << -40 << QByteArray();
        QTest::newRow("cut in the header") << 30 << QByteArray();
        QTest::newRow("garbage after the header") << -1 << QByteArray("\x00\x00\x10\x00xyz", 7);
        QTest::newRow("empty") << 0 << QByteArray();
    }

    void arquivoDanificado()
    {
        QFETCH(int, corte);
        QFETCH(QByteArray, lixo);
        QTemporaryDir dir;
        const TArmazemExecucoes armazem(dir.path());
        TExecucaoGuardada dados;
        dados.pasta = pasta;
        const QString boa = armazem.guardar(dados, execucaoEscrita({"A=1,x|2,y"})).id;
        // The damaged run is made a minute newer, so the good run is not the newest; the two have
        // different row counts, so the check at the end reads the good one.
        dados.quando = QDateTime::currentDateTimeUtc().addSecs(60);
        const QString ruim = armazem.guardar(dados, execucaoEscrita({"A=1,x|2,y|3,z"})).id;
        const QString arquivo = dir.path() + u'/' + ruim + TArmazemExecucoes::extensao;
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        if (corte == -1)
            bytes = bytes.left(bytes.indexOf('\n') + 1) + lixo;
        else
            bytes = bytes.left(corte < 0 ? bytes.size() + corte : corte);
        gravarArquivo(arquivo, bytes);

        // Only negative cuts leave the header whole. Then listing still shows both runs with no
        // warning, and the damage shows only on opening. With a cut of 30 or 0 the header is
        // broken, and listing skips the file with one warning naming it.
        const bool cabecalhoInteiro = corte < 0;
        QStringList avisos;
        const auto lista = armazem.listar(pasta, &avisos);
        QCOMPARE(lista.size(), std::size_t(cabecalhoInteiro ? 2 : 1));
        QCOMPARE(avisos.size(), cabecalhoInteiro ? 0 : 1);
        if (!cabecalhoInteiro)
            QVERIFY(avisos.front().contains(arquivo));
        try {
            armazem.abrir(ruim);
            QFAIL("a damaged run was read");
        } catch (const EZamErro &erro) {
            QVERIFY2(erro.mensagem().contains(arquivo), qPrintable(erro.mensagem()));
        }
        QCOMPARE(armazem.abrir(boa).resultados().front().linhas.size(), std::size_t(2));
    }

    // A folder that cannot be made refuses the run loudly and leaves nothing behind.
    void pastaQueNaoSeGrava()
    {
        QTemporaryDir dir;
        // A plain file named "arquivo" makes the path "arquivo/execucoes" impossible to create as
        // a folder.
        gravarArquivo(dir.filePath("arquivo"), "x");
        const TArmazemExecucoes armazem(dir.filePath("arquivo/execucoes"));
        TExecucaoGuardada dados;
        dados.pasta = pasta;
        QVERIFY_THROWS_EXCEPTION(EZamErro, armazem.guardar(dados, execucaoEscrita({"A=1,x"})));
        // The failed save left nothing that listing could find.
        QVERIFY(armazem.listar().empty());
    }

    void comparar_data()
    {
        QTest::addColumn<QStringList>("anterior");
        QTest::addColumn<QStringList>("atual");
        QTest::addColumn<QStringList>("esperado");

        // Row order does not count: the same rows in another order are equal.
        QTest::newRow("same rows in another order")
            << QStringList{"A=1,x|2,y"} << QStringList{"A=2,y|1,x"} << QStringList{"A: igual"};
        QTest::newRow("a changed row")
            << QStringList{"A=1,x|2,y", "B=1,x"} << QStringList{"A=1,x|2,z", "B=1,x"}
            << QStringList{"A: mudou: 1 linha a mais, 1 a menos", "B: igual"};
        QTest::newRow("rows gone")
            << QStringList{"A=1,x"} << QStringList{"A="} << QStringList{"A: mudou: sem linhas"};
        // Databases are matched by name regardless of case ("A" before, "a" now), under the
        // current name. New ones come first and gone ones last.
        QTest::newRow("new and removed databases")
            << QStringList{"A=1,x", "VELHA=1,x"} << QStringList{"NOVA=1,x", "a=1,x"}
            << QStringList{"NOVA: nova", "a: igual", "VELHA: saiu"};
        // The verdict depends on whether each side failed: a failure then a success is a recovery,
        // naming the old error; a success then a failure names the new error; failing on both
        // sides names the current error.
        QTest::newRow("recovery and new failure")
            << QStringList{"A=!sem conexão", "B=1,x", "C=!x", "D=!Cancelado"}
            << QStringList{"A=1,x", "B=!Cancelado", "C=!y", "D=1,x"}
            << QStringList{"A: voltou a responder (antes: sem conexão)",
                           "B: passou a falhar: Cancelado", "C: segue falhando: y",
                           "D: voltou a responder (antes: Cancelado)"};
        // A database missing an outcome on one side is treated as absent there: A is left out, and
        // B counts as new.
        QTest::newRow("not ended is left out")
            << QStringList{"A=1,x", "B"} << QStringList{"A", "B=1,x"} << QStringList{"B: nova"};
    }

    void comparar()
    {
        QFETCH(QStringList, anterior);
        QFETCH(QStringList, atual);
        QFETCH(QStringList, esperado);
        const TExecucao antes = execucaoEscrita(anterior);
        const TExecucao agora = execucaoEscrita(atual);
        QCOMPARE(descrever(compararExecucoes(antes, agora, false), antes, agora), esperado);
    }

    // The groups come in the order of what needs a look first.
    void gruposEmOrdem()
    {
        const TExecucao antes = execucaoEscrita({"A=1,x", "B=1,x", "C=1,x", "E=!x"});
        // Traced: B's row changed, C now fails, D is new, E recovered and A is unchanged, so each
        // group holds 1. The groups come in that order: failing, changed, recovered, new, equal.
        const TExecucao agora = execucaoEscrita({"A=1,x", "B=2,x", "C=!y", "D=1,x", "E=1,x"});
        const auto grupos = gruposDaComparacao(compararExecucoes(antes, agora, false));
        QStringList nomes;
        for (const auto &[mudanca, bases] : grupos)
            nomes << nomeDaMudanca(mudanca) + u' ' + QString::number(bases.size());
        QCOMPARE(nomes, (QStringList{"passou a falhar 1", "mudou 1", "voltou a responder 1",
                                     "nova 1", "igual 1"}));
    }

    // An earlier output in jsonl reads back as the run it was, and a text that is not one is
    // refused naming its line.
    void lerJsonl()
    {
        // The text starts with a byte-order mark, which must be skipped. The second line's
        // "Cancelado" error must come back as a cancellation.
        const QString jsonl =
            QChar(0xFEFF) +
            QStringLiteral(
                "{\"base\":\"A\",\"campos\":[\"a\"],\"linhas\":[[\"1\"],[null]],\"ms\":5}\n"
                "{\"base\":\"B\",\"campos\":[],\"linhas\":[],\"ms\":1,\"erro\":\"Cancelado\"}\n");
        const TExecucao e = execucaoDeJsonl(jsonl, pasta, QStringLiteral("select"));
        QCOMPARE(e.resultados().size(), std::size_t(2));
        // JSON null becomes a null QString, not an empty one.
        QVERIFY(e.resultados()[0].linhas[1][0].isNull());
        QCOMPARE(e.resultados()[0].linhas[0][0], QStringLiteral("1"));
        QVERIFY(e.resultados()[1].cancelada);
        // Every line was a whole outcome, so the run counts as complete.
        QVERIFY(e.completa());
        try {
            execucaoDeJsonl(QStringLiteral("{\"base\":\"A\",\"linhas\":[]}\nvalor;contagem\n"),
                            pasta, QString());
            QFAIL("a csv line was read as jsonl");
        } catch (const EZamErro &erro) {
            QVERIFY2(erro.mensagem().contains(u"Linha 2"), qPrintable(erro.mensagem()));
        }
    }
};

QTEST_GUILESS_MAIN(TstExecucoesGuardadas)
#include "tst_execucoesGuardadas.moc"

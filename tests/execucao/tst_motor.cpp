#include "execucao/motorExecucao.h"
#include "firebird/conexaoZam.h"
#include "platform/ambienteC.h"
#include "platform/erros.h"
#include "support/firebirdTeste.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <numeric>
#include <thread>

namespace {

// Keeps what the engine hands over, in order.
class TSaidaGuardada : public ISaidaExecucao
{
public:
    std::vector<int> iniciadas;
    std::vector<TResultadoBase> concluidas;
    // The positions told, in the order told.
    std::vector<int> posicoes;
    int lotes = 0;
    int fins = 0;
    TResumoExecucao resumo;

    void baseIniciada(const TResultadoBase &r) override { iniciadas.push_back(r.indice); }
    void basesConcluidas(const TExecucao &execucao, const std::vector<int> &posicoes) override
    {
        ++lotes;
        for (const int p : posicoes) {
            concluidas.push_back(execucao.resultados()[std::size_t(p)]);
            this->posicoes.push_back(p);
        }
    }
    void execucaoConcluida(const TResumoExecucao &r) override
    {
        ++fins;
        resumo = r;
    }
};

} // namespace

// The engine over real databases: its bound per server, its order, its cancel, its report.
class TstMotor : public QObject
{
    Q_OBJECT

private:
    TPastaDadosTeste FPasta;
    std::vector<TZamDadosItemPtr> FBases;

private Q_SLOTS:
    void initTestCase()
    {
        ZAM_EXIGIR_FIREBIRD();
        std::vector<TBaseTeste> bases;
        for (int i = 0; i < 20; ++i)
            bases.push_back(
                TBaseTeste::comTrabalhadores(QStringLiteral("B%1").arg(i, 2, 10, QChar(u'0')), i));
        QCOMPARE(FPasta.criarBases(bases), QString());
        for (const TBaseTeste &b : bases)
            FBases.push_back(FPasta.registro(b.nome));
    }

    // More databases than the limit: never more than the limit at work at once, the limit
    // reached, the rest started in the order given, every database reported once.
    void limitePorServidor_data()
    {
        QTest::addColumn<int>("limite");
        QTest::newRow("4") << 4;
        QTest::newRow("1") << 1;
    }
    void limitePorServidor()
    {
        QFETCH(int, limite);
        std::atomic<int> aoMesmoTempo = 0;
        std::atomic<int> maximo = 0;
        TSaidaGuardada saida;
        TMotorExecucao motor(saida);
        TOpcoesExecucao opcoes;
        opcoes.paraleloPorServidor = limite;
        motor.iniciar(
            FBases, QStringLiteral("select count(*) from trabalhador"),
            [&](TConsultaZam &consulta, TResultadoBase &r) {
                // The attachment is open while this runs.
                const int agora = ++aoMesmoTempo;
                int antes = maximo;
                while (agora > antes && !maximo.compare_exchange_weak(antes, agora)) {
                }
                // Held until the limit is at work, however slowly a loaded machine opens
                // the others: a limit the engine never reaches then shows as a failure,
                // not a sleep that was too short.
                for (int espera = 0; espera < 1000 && maximo < limite; ++espera)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                r.linhas.push_back({consulta.campoTexto(0)});
                --aoMesmoTempo;
            },
            opcoes);
        QTRY_COMPARE_WITH_TIMEOUT(saida.fins, 1, 60000);
        QCOMPARE(maximo.load(), limite);
        std::vector<int> ordem(20);
        std::iota(ordem.begin(), ordem.end(), 0);
        QCOMPARE(saida.iniciadas, ordem);
        QCOMPARE(saida.concluidas.size(), std::size_t(20));
        for (const TResultadoBase &r : saida.concluidas) {
            QCOMPARE(r.erro, QString());
            QCOMPARE(r.linhas.listas(), std::vector<QStringList>({{QString::number(r.indice)}}));
        }
        QCOMPARE(saida.resumo.bases, 20);
        QCOMPARE(saida.resumo.comResultado, 20);
        QCOMPARE(saida.resumo.falhas, 0);
        // Databases that end together are handed over together, not one call each.
        if (limite > 1)
            QVERIFY2(saida.lotes < 20, qPrintable(QString::number(saida.lotes)));
        QCOMPARE(
            TServidorFirebirdTeste::instancia().aguardarBancosLivres(FPasta.compartilhamento()),
            QStringList());
    }

    // Columns in other character sets than the attachment's Windows-1252: every value comes
    // exactly as stored, a NULL apart from an empty text; only a text whose literals would
    // not mean the same in UTF-8 keeps the failure, saying why, and in its database alone.
    void valoresEmOutrosConjuntos_data()
    {
        QTest::addColumn<bool>("anexosMantidos");
        QTest::newRow("anexo proprio") << false;
        QTest::newRow("anexo mantido") << true;
    }
    void valoresEmOutrosConjuntos()
    {
        QFETCH(bool, anexosMantidos);
        TPastaDadosTeste pasta;
        TBaseTeste rotulos = TBaseTeste::comTrabalhadores(QStringLiteral("Rotulos"), 1);
        // Written through a Windows-1252 connection: the UTF8 values as bytes.
        rotulos.comandos = {
            QStringLiteral("create table rotulos (id integer, u varchar(20) character set utf8, "
                           "w varchar(20) character set win1252, n varchar(20) character set "
                           "none, b blob sub_type text character set utf8)"),
            QStringLiteral("insert into rotulos values (1, _UTF8 x'C582C3B364C5BA', "
                           "_WIN1252 x'61E7E36F', x'61E7E36F', _UTF8 x'CEA920F09F9880')"),
            QStringLiteral("insert into rotulos values (2, _UTF8 x'CEA920F09F9880', '', null, "
                           "null)"),
            QStringLiteral("insert into rotulos values (3, null, null, '', '')"),
            // A value may begin with a byte-order mark, which is a character of it.
            QStringLiteral("insert into rotulos values (4, _UTF8 x'EFBBBF41', null, null, "
                           "null)")};
        TBaseTeste simples = TBaseTeste::comTrabalhadores(QStringLiteral("Simples"), 2);
        simples.comandos = {
            QStringLiteral("create table rotulos (id integer, u varchar(20), w varchar(20), "
                           "n varchar(20), b blob sub_type text)"),
            QStringLiteral("insert into rotulos values (1, 'a', 'b', 'c', 'd')")};
        QCOMPARE(pasta.criarBases({rotulos, simples}), QString());
        const std::vector<TZamDadosItemPtr> bases{pasta.registro(rotulos.nome),
                                                  pasta.registro(simples.nome)};
        TSaidaGuardada saida;
        TMotorExecucao motor(saida);
        if (anexosMantidos)
            motor.manterAnexos();
        const auto executar = [&](const QString &sql) {
            saida.concluidas.clear();
            motor.iniciar(bases, sql, lerComoTexto(QLocale::c()));
            return QTest::qWaitFor([&]() { return !motor.emExecucao(); }, 60000);
        };
        const auto daBase = [&](int indice) -> const TResultadoBase & {
            for (const TResultadoBase &r : saida.concluidas) {
                if (r.indice == indice)
                    return r;
            }
            qFatal("database %d not reported", indice);
        };

        QVERIFY(executar(QStringLiteral("select id, u, w, n, b from rotulos order by id")));
        QCOMPARE(daBase(0).erro, QString());
        QCOMPARE(daBase(0).campos, QStringList({"ID", "U", "W", "N", "B"}));
        const std::vector<QStringList> esperadas{
            {"1", QStringLiteral("łódź"), QStringLiteral("ação"), QStringLiteral("ação"),
             QStringLiteral("Ω 😀")},
            {"2", QStringLiteral("Ω 😀"), QStringLiteral(""), QString(), QString()},
            {"3", QString(), QString(), QStringLiteral(""), QStringLiteral("")},
            {"4", QStringLiteral("\uFEFFA"), QString(), QString(), QString()}};
        QCOMPARE(daBase(0).linhas.listas(), esperadas);
        // A NULL is the null text, an empty text is not.
        QVERIFY(daBase(0).linhas[1][3].isNull());
        QVERIFY(!daBase(0).linhas[1][2].isNull());
        QVERIFY(daBase(0).linhas[2][1].isNull());
        QVERIFY(!daBase(0).linhas[2][3].isNull());
        QCOMPARE(daBase(1).erro, QString());
        QCOMPARE(daBase(1).linhas.listas(), std::vector<QStringList>({{"1", "a", "b", "c", "d"}}));

        // A literal outside ASCII compares otherwise on an attachment in UTF-8: the failure
        // stays, in the database whose value does not fit.
        QVERIFY(executar(QStringLiteral("select u from rotulos where w = 'ação' or id = 1")));
        QVERIFY2(daBase(0).erro.contains(QStringLiteral("Cannot transliterate")),
                 qPrintable(daBase(0).erro));
        QVERIFY2(daBase(0).erro.contains(QStringLiteral("caracteres ASCII")),
                 qPrintable(daBase(0).erro));
        QCOMPARE(daBase(1).erro, QString());
        QCOMPARE(daBase(1).linhas.listas(), std::vector<QStringList>({{"a"}}));

        // The run after it reads on the attachments as usual.
        QVERIFY(executar(QStringLiteral("select count(*) from trabalhador")));
        QCOMPARE(daBase(0).linhas.listas(), std::vector<QStringList>({{"1"}}));
        QCOMPARE(daBase(1).linhas.listas(), std::vector<QStringList>({{"2"}}));
        if (anexosMantidos)
            QCOMPARE(motor.anexosOciosos(), 2);
    }

    // A cancel while the first databases work: the waiting ones never start, all end as
    // cancelled, and the end comes once.
    void cancelarAntesDeComecar()
    {
        TSaidaGuardada saida;
        TMotorExecucao motor(saida);
        TOpcoesExecucao opcoes;
        opcoes.paraleloPorServidor = 2;
        motor.iniciar(FBases,
                      QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, "
                                     "rdb$types d"),
                      lerComoTexto(QLocale::c()), opcoes);
        QTRY_COMPARE_WITH_TIMEOUT(int(saida.iniciadas.size()), 2, 20000);
        QTest::qWait(200);
        motor.cancelar();
        QTRY_COMPARE_WITH_TIMEOUT(saida.fins, 1, 3000);
        QCOMPARE(saida.iniciadas.size(), std::size_t(2));
        QCOMPARE(saida.concluidas.size(), std::size_t(20));
        for (const TResultadoBase &r : saida.concluidas) {
            QVERIFY(r.cancelada);
            QCOMPARE(r.erro, QStringLiteral("Cancelado"));
        }
        QVERIFY(saida.resumo.cancelada);
        QCOMPARE(saida.resumo.canceladas, 20);
        QCOMPARE(
            TServidorFirebirdTeste::instancia().aguardarBancosLivres(FPasta.compartilhamento()),
            QStringList());
    }

    // A server that stops answering holds no database past its bound: the stop (a cancel, the
    // time limit, the time to connect) ends it within 3 s whatever the server does, and the
    // other database of the run answers as usual. The server here is a real one whose
    // process is stopped (SIGSTOP) while a query reads from it or before the login; the
    // listener is one whose queue is full, so that connecting never completes.
    void servidorQueNaoResponde_data()
    {
        QTest::addColumn<QString>("onde");
        QTest::addColumn<int>("tempoLimite");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("limiteMs");
        const QString semConexao =
            QStringLiteral("O servidor localhost, porta %1, não completou a conexão em 2 s.");
        QTest::newRow("stopped while reading, cancel") << "lendo" << 0 << "Cancelado" << 3500;
        QTest::newRow("stopped while reading, time limit")
            << "lendo" << 2 << "Tempo limite de 2 s esgotado; a consulta foi cancelada." << 5500;
        QTest::newRow("stopped before the login, cancel")
            << "conectando" << 0 << "Cancelado" << 3500;
        QTest::newRow("stopped before the login, time limit")
            << "conectando" << 2 << semConexao << 5500;
        QTest::newRow("queue full, time limit") << "fila cheia" << 2 << semConexao << 5500;
    }
    void servidorQueNaoResponde()
    {
        QFETCH(QString, onde);
        QFETCH(int, tempoLimite);
        QFETCH(QString, erro);
        QFETCH(int, limiteMs);
        TServidorProprioTeste servidor;
        QVERIFY2(servidor.ativo(), qPrintable(servidor.erro()));
        TPastaDadosTeste pasta;
        QCOMPARE(pasta.criarBase(TBaseTeste::comTrabalhadores(QStringLiteral("Parada"), 3)),
                 QString());
        QCOMPARE(TServidorFirebirdTeste::instancia().aguardarBancosLivres(pasta.compartilhamento()),
                 QStringList());
        const TZamDadosItemPtr parada = pasta.registro(QStringLiteral("Parada"));
        QTcpServer cheio;
        QTcpSocket ocupante;
        if (onde == u"fila cheia") {
            // No event loop turns for it while the engine runs in this thread's loop: it never
            // accepts, and with the one connection of its queue taken, no other completes.
            cheio.setListenBacklogSize(0);
            QVERIFY(cheio.listen(QHostAddress::LocalHost, 0));
            cheio.pauseAccepting();
            ocupante.connectToHost(QHostAddress::LocalHost, cheio.serverPort());
            QVERIFY(ocupante.waitForConnected(2000));
            parada->Setporta(cheio.serverPort());
        } else {
            parada->Setporta(servidor.porta());
        }
        if (erro.contains(u"%1"))
            erro = erro.arg(parada->Getporta());
        if (onde == u"conectando")
            QVERIFY(servidor.suspender());

        // The stopped database reads a long result: once its first rows are in, the server
        // is stopped, and the rest of the reading waits for it.
        std::atomic<bool> lendo = false;
        std::atomic<bool> suspenso = false;
        TSaidaGuardada saida;
        TMotorExecucao motor(saida);
        TOpcoesExecucao opcoes;
        opcoes.tempoLimiteSegundos = tempoLimite;
        QElapsedTimer relogio;
        relogio.start();
        motor.iniciar(
            {parada, FBases.front()},
            QStringLiteral("select a.rdb$type from rdb$types a, rdb$types b, rdb$types c"),
            [&](TConsultaZam &consulta, TResultadoBase &r) {
                if (r.indice == 0) {
                    lendo = true;
                    while (!suspenso)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    consulta.RecordCount();
                }
                r.linhas.push_back({consulta.campoTexto(0)});
            },
            opcoes);
        if (onde == u"lendo") {
            QTRY_VERIFY_WITH_TIMEOUT(lendo, 20000);
            QVERIFY(servidor.suspender());
            suspenso = true;
            relogio.restart();
        }
        if (tempoLimite == 0) {
            QTest::qWait(300);
            relogio.restart();
            motor.cancelar();
        }
        QTRY_COMPARE_WITH_TIMEOUT(saida.fins, 1, 30000);
        const qint64 decorrido = relogio.elapsed();
        QVERIFY2(decorrido < limiteMs, qPrintable(QString::number(decorrido)));
        QCOMPARE(saida.concluidas.size(), std::size_t(2));
        for (const TResultadoBase &r : saida.concluidas) {
            if (r.indice == 0) {
                QCOMPARE(r.erro, erro);
                QCOMPARE(r.cancelada, tempoLimite == 0);
            } else if (tempoLimite > 0) {
                QCOMPARE(r.erro, QString());
                QCOMPARE(r.linhas.size(), std::size_t(1));
            }
        }
        // The worker given up ends by itself once the server answers again.
        suspenso = true;
        QVERIFY(servidor.retomar());
        ocupante.abort();
        cheio.close();
        QTRY_COMPARE_WITH_TIMEOUT(TMotorExecucao::trabalhadoresAtivos(), 0, 30000);
    }

    // With attachments kept between runs, the limit per server counts the idle ones too: a
    // run over other databases of the server makes room by closing idle ones, and the server
    // never holds more than the limit. Destroying the engine closes what it kept.
    void limiteComAnexosMantidos()
    {
        TServidorProprioTeste servidor;
        QVERIFY2(servidor.ativo(), qPrintable(servidor.erro()));
        TPastaDadosTeste pasta;
        std::vector<TBaseTeste> conteudo;
        for (int i = 0; i < 6; ++i)
            conteudo.push_back(TBaseTeste::comTrabalhadores(QStringLiteral("M%1").arg(i), i));
        QCOMPARE(pasta.criarBases(conteudo), QString());
        QCOMPARE(TServidorFirebirdTeste::instancia().aguardarBancosLivres(pasta.compartilhamento()),
                 QStringList());
        std::vector<TZamDadosItemPtr> registros;
        for (const TBaseTeste &b : conteudo) {
            registros.push_back(pasta.registro(b.nome));
            registros.back()->Setporta(servidor.porta());
        }
        const std::vector<TZamDadosItemPtr> primeiras(registros.begin(), registros.begin() + 3);
        const std::vector<TZamDadosItemPtr> outras(registros.begin() + 3, registros.end());

        // Two at work on the server at once; up to three kept idle, more than the two: the
        // next run finds every database of the last one waiting.
        constexpr int limite = 2;
        constexpr int ociosos = 3;
        std::atomic<int> aTrabalhar = 0;
        std::atomic<int> maximoATrabalhar = 0;
        std::atomic<int> maximoNoServidor = 0;
        std::atomic<int> falhasDeContagem = 0;
        const auto registrarMaximo = [](std::atomic<int> &maximo, int agora) {
            int antes = maximo;
            while (agora > antes && !maximo.compare_exchange_weak(antes, agora)) {
            }
        };
        const TLeitorBase leitor = [&](TConsultaZam &consulta, TResultadoBase &r) {
            registrarMaximo(maximoATrabalhar, ++aTrabalhar);
            // What the server holds while this database's attachment is open.
            const int agora = servidor.conexoesAbertas();
            if (agora < 0)
                ++falhasDeContagem;
            registrarMaximo(maximoNoServidor, agora);
            r.linhas.push_back({consulta.campoTexto(0)});
            QThread::msleep(50);
            --aTrabalhar;
        };
        TOpcoesExecucao opcoes;
        opcoes.paraleloPorServidor = limite;
        {
            TSaidaGuardada saida;
            TMotorExecucao motor(saida);
            motor.manterAnexos(TMotorExecucao::limiteOciosoPadraoMs, ociosos);
            const auto executar = [&](const std::vector<TZamDadosItemPtr> &bases, int fins) {
                motor.iniciar(bases, QStringLiteral("select count(*) from trabalhador"), leitor,
                              opcoes);
                return QTest::qWaitFor([&]() { return saida.fins == fins; }, 60000);
            };
            QVERIFY(executar(primeiras, 1));
            QCOMPARE(motor.anexosOciosos(), 3);
            QCOMPARE(servidor.conexoesAbertas(), 3);
            QVERIFY(executar(outras, 2));
            QCOMPARE(falhasDeContagem.load(), 0);
            QVERIFY2(maximoATrabalhar <= limite, qPrintable(QString::number(maximoATrabalhar)));
            QVERIFY2(maximoNoServidor <= ociosos + limite,
                     qPrintable(QString::number(maximoNoServidor)));
            QCOMPARE(motor.anexosOciosos(), ociosos);
            QTRY_COMPARE_WITH_TIMEOUT(servidor.conexoesAbertas(), ociosos, 10000);
            QCOMPARE(saida.concluidas.size(), std::size_t(6));
            for (std::size_t i = 0; i < saida.concluidas.size(); ++i) {
                const TResultadoBase &r = saida.concluidas[i];
                QCOMPARE(r.erro, QString());
                QCOMPARE(r.linhas.listas(),
                         std::vector<QStringList>({{QString::number(r.indice + (i < 3 ? 0 : 3))}}));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(servidor.conexoesAbertas(), 0, 10000);
        QVERIFY(TMotorExecucao::aguardarTodas(5000));
    }

    // The summary puts every database in one count, each noun in the right number.
    void textoDoResumo_data()
    {
        QTest::addColumn<int>("bases");
        QTest::addColumn<int>("comResultado");
        QTest::addColumn<int>("falhas");
        QTest::addColumn<int>("canceladas");
        QTest::addColumn<QString>("texto");
        QTest::newRow("one of each")
            << 4 << 1 << 2 << 1
            << "4 bases · 1 com resultado · 1 sem linhas · 1 falha · 1 cancelada · 2,5 s";
        QTest::newRow("one database") << 1 << 1 << 0 << 0
                                      << "1 base · 1 com resultado · 0 sem linhas · 0 falhas · "
                                         "0 canceladas · 2,5 s";
        QTest::newRow("all cancelled") << 3 << 0 << 3 << 3
                                       << "3 bases · 0 com resultado · 0 sem linhas · 0 falhas · "
                                          "3 canceladas · 2,5 s";
    }
    void textoDoResumo()
    {
        QFETCH(int, bases);
        QFETCH(int, comResultado);
        QFETCH(int, falhas);
        QFETCH(int, canceladas);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const auto local = qScopeGuard([]() { QLocale::setDefault(QLocale::c()); });
        TResumoExecucao resumo;
        resumo.bases = bases;
        resumo.comResultado = comResultado;
        resumo.falhas = falhas;
        resumo.canceladas = canceladas;
        resumo.ms = 2500;
        QTEST(resumo.texto(), "texto");
    }

    // The engine files every outcome into the run at the database's position before it tells
    // the sink; a repetition of some positions reopens them in the run at its start, files
    // them back where they were and leaves every other outcome as it was.
    void preencheAExecucao()
    {
        const std::vector<TZamDadosItemPtr> bases(FBases.begin(), FBases.begin() + 5);
        TExecucao execucao(QStringLiteral("select count(*) from trabalhador"), bases, QLocale::c());
        const auto lerFalhando = [](std::vector<int> falham) -> TLeitorBase {
            return [falham](TConsultaZam &consulta, TResultadoBase &r) {
                if (std::find(falham.begin(), falham.end(), r.indice) != falham.end())
                    throw EZamErro(QStringLiteral("falha de %1").arg(r.nome));
                r.linhas.push_back({consulta.campoTexto(0)});
            };
        };
        TSaidaGuardada saida;
        TMotorExecucao motor(saida);
        motor.iniciar(execucao, lerFalhando({1, 3}));
        QTRY_COMPARE_WITH_TIMEOUT(saida.fins, 1, 60000);
        QVERIFY(execucao.completa());
        QCOMPARE(saida.posicoes, execucao.ordemDeChegada());
        QCOMPARE(execucao.falhas(), std::vector<int>({1, 3}));
        for (int i = 0; i < 5; ++i) {
            const TResultadoBase &r = execucao.resultados()[std::size_t(i)];
            QCOMPARE(r.indice, i);
            QCOMPARE(r.registro, bases[std::size_t(i)]);
            if (i != 1 && i != 3)
                QCOMPARE(r.linhas.listas(), std::vector<QStringList>({{QString::number(i)}}));
        }
        const TResultadoBase antes = execucao.resultados()[2];

        // Busy: refused, and the run is left as it is.
        motor.iniciar(execucao, lerFalhando({}), {}, {0});
        QVERIFY_THROWS_EXCEPTION(EZamErro, motor.iniciar(execucao, lerFalhando({}), {}, {2}));
        QVERIFY(execucao.concluida(2));
        QTRY_COMPARE_WITH_TIMEOUT(saida.fins, 2, 60000);

        saida = TSaidaGuardada();
        motor.iniciar(execucao, lerFalhando({}), {}, {3, 1});
        QVERIFY(!execucao.concluida(1) && !execucao.concluida(3));
        std::vector<int> ficaram = execucao.ordemDeChegada();
        std::sort(ficaram.begin(), ficaram.end());
        QCOMPARE(ficaram, std::vector<int>({0, 2, 4}));
        QTRY_COMPARE_WITH_TIMEOUT(saida.fins, 1, 60000);
        QCOMPARE(saida.iniciadas, std::vector<int>({3, 1}));
        std::vector<int> contadas = saida.posicoes;
        std::sort(contadas.begin(), contadas.end());
        QCOMPARE(contadas, std::vector<int>({1, 3}));
        QCOMPARE(saida.resumo.bases, 2);
        QVERIFY(execucao.completa());
        QVERIFY(execucao.falhas().empty());
        QCOMPARE(execucao.resultados()[1].linhas.listas(), std::vector<QStringList>({{"1"}}));
        QCOMPARE(execucao.resultados()[3].linhas.listas(), std::vector<QStringList>({{"3"}}));
        QCOMPARE(execucao.resultados()[2].linhas.listas(), antes.linhas.listas());
        QCOMPARE(execucao.resultados()[2].ms, antes.ms);
    }

    void listaVazia()
    {
        TSaidaGuardada saida;
        TMotorExecucao motor(saida);
        motor.iniciar({}, QStringLiteral("select 1 from rdb$database"), lerComoTexto(QLocale::c()));
        QVERIFY(motor.emExecucao());
        QTRY_COMPARE(saida.fins, 1);
        QVERIFY(!motor.emExecucao());
        QCOMPARE(saida.resumo.bases, 0);
    }

    // A text that may not run starts nothing.
    void textoRecusado()
    {
        TSaidaGuardada saida;
        TMotorExecucao motor(saida);
        QVERIFY_THROWS_EXCEPTION(EZamErro, motor.iniciar(FBases,
                                                         QStringLiteral("select next value for g "
                                                                        "from rdb$database"),
                                                         lerComoTexto(QLocale::c())));
        QVERIFY(!motor.emExecucao());
        QTest::qWait(100);
        QVERIFY(saida.iniciadas.empty());
        QCOMPARE(saida.fins, 0);
    }

    // SIGINT and SIGTERM still reach the program's own handling once the client library has
    // been loaded and has connected (it has signal handlers of its own).
    void sinaisDepoisDaConexao()
    {
        QList<int> recebidos;
        encerrarPorSinal([&recebidos](int sinal) { recebidos << sinal; });
        TConsultaZam consulta(FBases.front()->GetstringConnection(),
                              QStringLiteral("select 1 from rdb$database"));
        consulta.Open();
        consulta.Release();
        std::raise(SIGINT);
        std::raise(SIGTERM);
        QTRY_COMPARE(recebidos, QList<int>({SIGINT, SIGTERM}));
    }
};

QTEST_GUILESS_MAIN(TstMotor)
#include "tst_motor.moc"

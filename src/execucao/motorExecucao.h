#pragma once

#include "execucao/execucao.h"
#include "execucao/resultadoBase.h"
#include "firebird/reservaAnexos.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

// Options of a run.
struct TOpcoesExecucao
{
    static constexpr int paraleloPadrao = 16;
    // Simultaneous connections per server (host and port).
    int paraleloPorServidor = paraleloPadrao;
    // A database still working after this many seconds is cancelled and reported as failed;
    // 0 for no limit.
    int tempoLimiteSegundos = 0;
    // A database not yet connected after this many seconds (never more than
    // tempoLimiteSegundos) is given up and reported as failed.
    int tempoLimiteConexaoSegundos = 10;
    // Runs a text also where it uses a routine or a view that may change data.
    bool confiarNasRotinas = false;
};

// The time a database of the run is given to connect.
inline int tempoLimiteConexaoSegundos(const TOpcoesExecucao &opcoes)
{
    if (opcoes.tempoLimiteSegundos > 0)
        return std::min(opcoes.tempoLimiteConexaoSegundos, opcoes.tempoLimiteSegundos);
    return opcoes.tempoLimiteConexaoSegundos;
}

// Runs one SQL text in many databases: each database on a worker of a bounded pool, with an
// attachment of its own, at most TOpcoesExecucao::paraleloPorServidor at a time on each
// server and the rest waiting in the order given. Each database's outcome is filed into the
// run (TExecucao) on the thread that started it, in batches at most every intervaloEntregaMs,
// and the sink (ISaidaExecucao) told of each batch; a failure stays with its database.
//
// The text is checked before any database is touched (textoSomenteLeitura), and each
// database runs it only when its server classifies it as a query.
//
// cancelar stops the run: waiting databases are not started, running statements are
// cancelled on their servers, and each such database is reported as cancelled. Every stop
// (a cancel, the time limit, the time to connect) is bounded whatever the server does: a
// statement still running abortarAposMs after the stop was asked has its connection closed
// on the client's side, and a database that has still not ended abandonarAposMs after it
// (one still connecting, which nothing reaches) is reported without waiting for it; its
// worker ends on its own later. Destroying the engine cancels its run and reports nothing
// more; its workers end on their own.
//
// By default each database gets a fresh attachment, closed at its end. After manterAnexos,
// the attachments wait open between runs in a pool of the engine's own (TReservaAnexos), at
// most ociososPorServidor of a server (the limit per server bounds the ones at work), until
// they have been idle limiteOciosoMs, until fecharAnexos, or until the engine goes; what the engine
// closes is closed on threads of their own (which aguardarTodas waits for too), so that no server
// that does not answer holds the thread of the caller.
class TMotorExecucao : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervaloEntregaMs = 50;
    // A batch holds the outcomes of several databases up to about this many rows; the rest
    // follow on the next turns of the event loop.
    static constexpr std::size_t linhasPorLote = 5000;
    static constexpr int abortarAposMs = 1500;
    static constexpr int abandonarAposMs = 2500;
    static constexpr int limiteOciosoPadraoMs = 120000;

    explicit TMotorExecucao(ISaidaExecucao &saida, QObject *pai = nullptr);
    ~TMotorExecucao() override;

    // Starts a run of execucao's text over its databases, or only over those at posicoes
    // (which run again: their earlier outcomes leave the run), and returns at once. Each
    // outcome is filed into execucao, at its position, before the sink is told of it; the
    // run must outlive the engine's work on it (until execucaoConcluida, or the engine's end).
    // Throws EZamErro, with nothing started and the run untouched, for a text that may not
    // run and when a run is already under way. No database to run ends at once
    // (execucaoConcluida comes from the event loop, as for any run).
    void iniciar(TExecucao &execucao, TLeitorBase leitor, const TOpcoesExecucao &opcoes = {},
                 const std::vector<int> &posicoes = {});
    // The same over bases, into a run of the engine's own, kept until the next.
    void iniciar(const std::vector<TZamDadosItemPtr> &bases, const QString &sql, TLeitorBase leitor,
                 const TOpcoesExecucao &opcoes = {});
    void cancelar();

    // Keeps the attachments open between runs (see above).
    void manterAnexos(int limiteOciosoMs = limiteOciosoPadraoMs,
                      int ociososPorServidor = TReservaAnexos::ociososPorServidorPadrao);
    // Closes every attachment kept; one in use by a run is closed at its end. The attachments
    // are kept again from the next run on.
    void fecharAnexos();
    // Attachments waiting for the next run.
    int anexosOciosos() const;

    bool emExecucao() const { return FEmExecucao; }
    int total() const { return FResumo.bases; }
    // Databases handed to the sink so far, and how many of them failed.
    int concluidas() const { return FConcluidas; }
    int falhas() const { return FResumo.falhas; }
    qint64 decorridoMs() const { return FRelogio.isValid() ? FRelogio.elapsed() : 0; }

    // The worker threads of every run of the program that have not ended yet.
    static int trabalhadoresAtivos();
    // Runs of the program that have not reported their end yet.
    static int execucoesEmAndamento();
    // Cancels every run of the program (on leaving it).
    static void cancelarTodas();
    // Processes events until every worker thread of the program, and every thread closing
    // kept attachments, has ended, at most limiteMs, and not at all for the workers given up
    // (see cancelar), which may never end; true when all have.
    static bool aguardarTodas(int limiteMs);

    struct TEstado;

private:
    void recusarSeEmExecucao() const;
    void entregar();
    static void tirarLote(std::vector<TResultadoBase> &concluidas,
                          std::vector<TResultadoBase> &lote);
    void vigiar();
    std::shared_ptr<TReservaAnexos> novaReserva() const;

    ISaidaExecucao &FSaida;
    std::shared_ptr<TEstado> FEstado;
    // The run being filed, and the one the engine made for a run given as a list.
    TExecucao *FExecucao = nullptr;
    std::unique_ptr<TExecucao> FExecucaoPropria;
    bool FEmExecucao = false;
    int FConcluidas = 0;
    TResumoExecucao FResumo;
    QElapsedTimer FRelogio;
    QElapsedTimer FUltimaEntrega;
    // Outcomes ended but left for the next batch.
    bool FRestoPendente = false;
    QTimer FVigia;
    std::shared_ptr<TReservaAnexos> FReserva;
    int FLimiteOciosoMs = 0;
    int FOciososPorServidor = 0;
    QTimer FVigiaOciosos;
};

#include "execucao/motorExecucao.h"

#include "execucao/execucao.h"
#include "firebird/conexaoZam.h"
#include "firebird/reservaAnexos.h"
#include "firebird/rotinas.h"
#include "firebird/somenteLeitura.h"
#include "platform/ambienteC.h"
#include "platform/erros.h"
#include "platform/processos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

namespace {

std::atomic<int> threadsVivas = 0;
// Of those, the ones whose database was reported without them: they end whenever the
// client library returns, which nobody waits for.
std::atomic<int> threadsAbandonadas = 0;
// Touched on the user-interface thread only.
std::set<TMotorExecucao *> motores;

const QString mensagemForaDoAscii = QStringLiteral(
    "Um valor desta base não existe em Windows-1252. Com o texto SQL só em caracteres ASCII, "
    "cada valor seria lido em UTF-8; este texto tem outros caracteres.");

// Threads that close attachments kept between runs.
std::atomic<int> threadsFechando = 0;

// Attachments closed one after the other by one thread: each detach waits for its server.
constexpr std::size_t anexosPorThreadDeFechamento = 32;

// Closes attachments on threads of their own: detaching waits for the server, which may not
// answer, and hundreds closed one by one (a window closed after a run over 500 databases)
// would take seconds. Leaving the program waits for the threads as for a worker.
void fecharEmSegundoPlano(std::vector<std::unique_ptr<TAnexoZam>> &&anexos)
{
    for (std::size_t inicio = 0; inicio < anexos.size(); inicio += anexosPorThreadDeFechamento) {
        const std::size_t fim = std::min(anexos.size(), inicio + anexosPorThreadDeFechamento);
        std::vector<std::unique_ptr<TAnexoZam>> parte(
            std::make_move_iterator(anexos.begin() + std::ptrdiff_t(inicio)),
            std::make_move_iterator(anexos.begin() + std::ptrdiff_t(fim)));
        ++threadsFechando;
        std::thread([parte = std::move(parte)]() mutable {
            parte.clear();
            --threadsFechando;
        }).detach();
    }
}

constexpr int aguardarAoSairMs = 10000;

// The client library shuts down among the exit handlers, and that shutdown deadlocks with a
// thread still inside a detach. Whatever the program's own end did, the workers and the
// threads closing attachments are given time to end before the application object goes;
// one that does not end then would hang the exit forever, and the process ends at once,
// failing.
void aguardarAoSair()
{
    const QDeadlineTimer prazo(aguardarAoSairMs);
    while ((threadsVivas > threadsAbandonadas || threadsFechando > 0) && !prazo.hasExpired())
        QThread::msleep(5);
    if (threadsVivas > threadsAbandonadas || threadsFechando > 0) {
        std::fprintf(stderr, "zamdados: threads of a run still working at exit; ending at once\n");
        std::_Exit(EXIT_FAILURE);
    }
}

// The server of a database: its host name and port.
QString chaveDoServidor(const TZamDadosItem &registro)
{
    return registro.host()->nome().toLower() + u'/' + QString::number(registro.Getporta());
}

} // namespace

// What the workers of one run share with the engine, which may be gone before they end.
struct TMotorExecucao::TEstado
{
    struct TBase
    {
        // Where the run holds its outcome.
        int posicao = -1;
        TZamDadosItemPtr registro;
        QString nome;
        QString stringConnection;
        QString servidor;
        QString host;
        quint32 porta = 0;
    };
    // Why a running database was asked to stop.
    enum class TParada { Nenhuma, Cancelada, TempoLimite, TempoConexao };
    struct TAtiva
    {
        int indice = -1;
        QDeadlineTimer prazo;
        QDeadlineTimer prazoConexao;
        TParada parada = TParada::Nenhuma;
        // Since the stop was asked; invalid until then.
        QElapsedTimer parando;
        bool abortada = false;
        // Its outcome was reported for it: the worker drops its own and ends.
        bool abandonada = false;
    };

    QString sql;
    TLeitorBase leitor;
    TOpcoesExecucao opcoes;
    std::vector<TBase> bases;
    // The attachments kept between runs; null for a fresh one per database.
    std::shared_ptr<TReservaAnexos> reserva;

    std::mutex mutex;
    // All below under the mutex.
    TMotorExecucao *motor = nullptr;
    std::map<QString, std::deque<int>> filas;
    std::map<TConsultaZam *, TAtiva> ativas;
    std::vector<TResultadoBase> iniciadas;
    std::vector<TResultadoBase> concluidas;
    // Outcomes handed to concluidas so far, of every database.
    std::size_t relatadas = 0;
    bool entregaPedida = false;
    bool algumaConcluida = false;
    std::atomic<bool> cancelada = false;

    // With the mutex held. The first answer of a run is asked for also while a delivery is
    // pending: that one may wait for the interval.
    void pedirEntrega()
    {
        const bool primeira = !algumaConcluida && !concluidas.empty();
        algumaConcluida = algumaConcluida || primeira;
        if (!motor || (entregaPedida && !primeira))
            return;
        entregaPedida = true;
        QMetaObject::invokeMethod(
            motor, [m = motor]() { m->entregar(); }, Qt::QueuedConnection);
    }

    // With the mutex held.
    void relatar(TResultadoBase &&resultado)
    {
        concluidas.push_back(std::move(resultado));
        ++relatadas;
        pedirEntrega();
    }
    bool todasRelatadas() const { return relatadas == bases.size(); }

    // With the mutex held: asks a running database to stop, once, for the first reason.
    static void parar(TConsultaZam *consulta, TAtiva &ativa, TParada motivo)
    {
        if (ativa.parada != TParada::Nenhuma)
            return;
        ativa.parada = motivo;
        ativa.parando.start();
        consulta->cancelar();
    }

    QString mensagemDaParada(const TBase &base, TParada parada) const;
    static void iniciarTrabalhador(const std::shared_ptr<TEstado> &estado, const QString &servidor);
    void trabalhar(const QString &servidor);
    bool executar(int indice);
    void lerBase(TConsultaZam &consulta, TResultadoBase &resultado) const;
    TResultadoBase resultadoDe(int indice) const;
    void vigiar(const std::shared_ptr<TEstado> &estado);
};

// Runs the query and reads it into the outcome. A value that Windows-1252 cannot hold (a
// UTF8 column with 'Ω') fails the fetch on the server: the query is then read again, from
// the start, on an attachment in UTF-8, which holds every value; a text that may not be read
// there keeps the failure, saying why.
void TMotorExecucao::TEstado::lerBase(TConsultaZam &consulta, TResultadoBase &resultado) const
{
    try {
        consulta.Open();
        leitor(consulta, resultado);
        return;
    } catch (const EValorForaDoConjunto &falha) {
        if (!TConsultaZam::podeLerEmUtf8(sql))
            throw EZamErro(falha.mensagem() + u'\n' + mensagemForaDoAscii);
    }
    resultado.campos.clear();
    resultado.tipos.clear();
    resultado.linhas.clear();
    resultado.compactas.reset();
    consulta.reabrirEmUtf8();
    leitor(consulta, resultado);
}

void TMotorExecucao::TEstado::iniciarTrabalhador(const std::shared_ptr<TEstado> &estado,
                                                 const QString &servidor)
{
    ++threadsVivas;
    std::thread([estado, servidor]() {
        // Many workers busy at once must not take the processor from the window.
        baixarPrioridadeDaThread();
        estado->trabalhar(servidor);
        --threadsVivas;
    }).detach();
}

TResultadoBase TMotorExecucao::TEstado::resultadoDe(int indice) const
{
    TResultadoBase resultado;
    resultado.indice = bases[std::size_t(indice)].posicao;
    resultado.registro = bases[std::size_t(indice)].registro;
    resultado.nome = bases[std::size_t(indice)].nome;
    return resultado;
}

QString TMotorExecucao::TEstado::mensagemDaParada(const TBase &base, TParada parada) const
{
    switch (parada) {
    case TParada::TempoLimite:
        return QStringLiteral("Tempo limite de %1 s esgotado; a consulta foi cancelada.")
            .arg(opcoes.tempoLimiteSegundos);
    case TParada::TempoConexao:
        return QStringLiteral("O servidor %1, porta %2, não completou a conexão em %3 s.")
            .arg(base.host)
            .arg(base.porta)
            .arg(tempoLimiteConexaoSegundos(opcoes));
    case TParada::Cancelada:
    case TParada::Nenhuma:
        break;
    }
    return TConsultaZam::mensagemCancelada;
}

void TMotorExecucao::TEstado::trabalhar(const QString &servidor)
{
    for (;;) {
        int indice;
        {
            std::lock_guard trava(mutex);
            std::deque<int> &fila = filas[servidor];
            if (fila.empty())
                break;
            indice = fila.front();
            fila.pop_front();
            // Reported under the same lock as taken, so that the databases are reported
            // started in the order they leave the queue.
            if (!cancelada) {
                iniciadas.push_back(resultadoDe(indice));
                pedirEntrega();
            }
        }
        if (!executar(indice)) {
            --threadsAbandonadas;
            break;
        }
    }
}

// Runs one database and reports its outcome; false when the engine gave up waiting for it
// and reported it already, and this worker is to end.
bool TMotorExecucao::TEstado::executar(int indice)
{
    const TBase &base = bases[std::size_t(indice)];
    TResultadoBase resultado = resultadoDe(indice);
    if (cancelada) {
        resultado.erro = TConsultaZam::mensagemCancelada;
        resultado.cancelada = true;
        std::lock_guard trava(mutex);
        relatar(std::move(resultado));
        return true;
    }
    QElapsedTimer relogio;
    relogio.start();
    std::unique_ptr<TAnexoZam> anexo;
    if (reserva)
        anexo = reserva->emprestar(base.stringConnection);
    auto consulta = anexo ? std::make_unique<TConsultaZam>(*anexo, sql)
                          : std::make_unique<TConsultaZam>(base.stringConnection, sql);
    consulta->confiarNasRotinas(opcoes.confiarNasRotinas);
    {
        std::lock_guard trava(mutex);
        TAtiva &ativa = ativas[consulta.get()];
        ativa.indice = indice;
        if (opcoes.tempoLimiteSegundos > 0)
            ativa.prazo.setRemainingTime(qint64(opcoes.tempoLimiteSegundos) * 1000);
        else
            ativa.prazo = QDeadlineTimer(QDeadlineTimer::Forever);
        ativa.prazoConexao.setRemainingTime(qint64(tempoLimiteConexaoSegundos(opcoes)) * 1000);
        if (cancelada)
            parar(consulta.get(), ativa, TParada::Cancelada);
    }
    try {
        lerBase(*consulta, resultado);
    } catch (const ERotinaRecusada &recusa) {
        resultado.erro = recusa.mensagem();
        resultado.recusadaPorRotina = true;
    } catch (...) {
        resultado.erro = mensagemDaExcecao(std::current_exception());
        if (resultado.erro.isEmpty())
            resultado.erro = TConsultaZam::mensagemCancelada;
    }
    resultado.ms = relogio.elapsed();
    // A kept attachment that was not stopped goes back before the report, so that a run
    // started as soon as this one has ended finds it: its server has just answered. A stop
    // asked meanwhile still has Release close it.
    const auto devolver = [&]() {
        consulta->Release();
        if (anexo)
            reserva->devolver(base.servidor, std::move(anexo));
    };
    if (anexo && !consulta->cancelada())
        devolver();
    bool abandonada;
    {
        std::lock_guard trava(mutex);
        const auto ativa = ativas.find(consulta.get());
        abandonada = ativa->second.abandonada;
        const TParada parada = ativa->second.parada;
        ativas.erase(ativa);
        if (!abandonada) {
            if (resultado.falhou()) {
                resultado.campos.clear();
                resultado.tipos.clear();
                resultado.linhas.clear();
                resultado.compactas.reset();
                if (parada != TParada::Nenhuma) {
                    resultado.erro = mensagemDaParada(base, parada);
                    resultado.cancelada = parada == TParada::Cancelada;
                }
            }
            relatar(std::move(resultado));
        }
    }
    // After the report: closing a stopped attachment waits for the server, which may not
    // answer, and the outcome is known already.
    devolver();
    return !abandonada;
}

// With the mutex held, on the engine's thread. A database asked to stop that has not
// stopped after a while is closed on the client's side; one that does not end even so (it
// is still connecting, where nothing reaches it) is given up: its outcome is reported now,
// a new worker takes its place in the queue of its server, and its own worker ends on its
// own whenever the library returns.
void TMotorExecucao::TEstado::vigiar(const std::shared_ptr<TEstado> &estado)
{
    for (auto &[consulta, ativa] : ativas) {
        if (ativa.abandonada)
            continue;
        // Still connecting, the time to connect is what ran out, even when it is the time
        // limit as well.
        if (!consulta->conectada() && ativa.prazoConexao.hasExpired())
            parar(consulta, ativa, TParada::TempoConexao);
        else if (ativa.prazo.hasExpired())
            parar(consulta, ativa, TParada::TempoLimite);
        if (ativa.parada == TParada::Nenhuma)
            continue;
        if (!ativa.abortada && ativa.parando.hasExpired(TMotorExecucao::abortarAposMs)) {
            ativa.abortada = true;
            consulta->abortar();
        }
        if (ativa.parando.hasExpired(TMotorExecucao::abandonarAposMs)) {
            ativa.abandonada = true;
            ++threadsAbandonadas;
            const TBase &base = bases[std::size_t(ativa.indice)];
            TResultadoBase resultado = resultadoDe(ativa.indice);
            resultado.erro = mensagemDaParada(base, ativa.parada);
            resultado.cancelada = ativa.parada == TParada::Cancelada;
            resultado.ms = ativa.parando.elapsed();
            relatar(std::move(resultado));
            if (!filas[base.servidor].empty())
                iniciarTrabalhador(estado, base.servidor);
        }
    }
}

TMotorExecucao::TMotorExecucao(ISaidaExecucao &saida, QObject *pai)
    : QObject(pai)
    , FSaida(saida)
{
    motores.insert(this);
    static const bool aguardaAoSair = []() {
        qAddPostRoutine(aguardarAoSair);
        return true;
    }();
    Q_UNUSED(aguardaAoSair);
    FVigia.setInterval(100);
    connect(&FVigia, &QTimer::timeout, this, &TMotorExecucao::vigiar);
    connect(&FVigiaOciosos, &QTimer::timeout, this, [this]() {
        if (FReserva)
            FReserva->fecharVencidos();
    });
}

TMotorExecucao::~TMotorExecucao()
{
    motores.erase(this);
    if (FReserva)
        FReserva->encerrar();
    if (FEstado) {
        {
            std::lock_guard trava(FEstado->mutex);
            FEstado->motor = nullptr;
        }
        cancelar();
    }
}

void TMotorExecucao::iniciar(const std::vector<TZamDadosItemPtr> &bases, const QString &sql,
                             TLeitorBase leitor, const TOpcoesExecucao &opcoes)
{
    recusarSeEmExecucao();
    auto execucao = std::make_unique<TExecucao>(sql, bases, QLocale());
    iniciar(*execucao, std::move(leitor), opcoes);
    FExecucaoPropria = std::move(execucao);
}

void TMotorExecucao::recusarSeEmExecucao() const
{
    if (FEmExecucao)
        throw EZamErro(QStringLiteral("Uma execução já está em andamento."));
}

void TMotorExecucao::iniciar(TExecucao &execucao, TLeitorBase leitor, const TOpcoesExecucao &opcoes,
                             const std::vector<int> &posicoes)
{
    recusarSeEmExecucao();
    const QString texto = textoSomenteLeitura(execucao.sql());
    garantirCaracteresUtf8();
    std::vector<int> todas;
    if (posicoes.empty()) {
        todas.resize(execucao.resultados().size());
        std::iota(todas.begin(), todas.end(), 0);
    }
    const std::vector<int> &aExecutar = posicoes.empty() ? todas : posicoes;

    auto estado = std::make_shared<TEstado>();
    estado->sql = texto;
    estado->leitor = std::move(leitor);
    estado->opcoes = opcoes;
    estado->opcoes.paraleloPorServidor = std::max(1, opcoes.paraleloPorServidor);
    estado->motor = this;
    estado->reserva = FReserva;
    // The records belong to the catalogue, which lives on this thread: the workers get what
    // they need of them now.
    for (const int posicao : aExecutar) {
        const TZamDadosItemPtr &ptr = execucao.resultados().at(std::size_t(posicao)).registro;
        const TZamDadosItem &registro = *ptr;
        const QString servidor = chaveDoServidor(registro);
        estado->filas[servidor].push_back(int(estado->bases.size()));
        estado->bases.push_back({posicao, ptr, registro.Getnome(), registro.GetstringConnection(),
                                 servidor, registro.host()->nome(), registro.Getporta()});
    }
    // Those run again are not ended any more.
    if (!posicoes.empty())
        execucao.reabrir(posicoes);

    if (FEstado) {
        std::lock_guard trava(FEstado->mutex);
        FEstado->motor = nullptr;
    }
    FEstado = estado;
    FExecucao = &execucao;
    FEmExecucao = true;
    FConcluidas = 0;
    FRestoPendente = false;
    FResumo = TResumoExecucao();
    FResumo.bases = int(estado->bases.size());
    FRelogio.start();
    FUltimaEntrega.invalidate();
    FVigia.start();

    std::lock_guard trava(estado->mutex);
    for (const auto &[servidor, fila] : estado->filas) {
        const int quantas = std::min<int>(int(fila.size()), estado->opcoes.paraleloPorServidor);
        for (int t = 0; t < quantas; ++t)
            TEstado::iniciarTrabalhador(estado, servidor);
    }
    estado->pedirEntrega();
}

void TMotorExecucao::cancelar()
{
    if (!FEstado)
        return;
    std::lock_guard trava(FEstado->mutex);
    if (FEmExecucao)
        FResumo.cancelada = true;
    FEstado->cancelada = true;
    for (auto &[consulta, ativa] : FEstado->ativas)
        TEstado::parar(consulta, ativa, TEstado::TParada::Cancelada);
}

std::shared_ptr<TReservaAnexos> TMotorExecucao::novaReserva() const
{
    return std::make_shared<TReservaAnexos>(FLimiteOciosoMs, fecharEmSegundoPlano,
                                            FOciososPorServidor);
}

void TMotorExecucao::manterAnexos(int limiteOciosoMs, int ociososPorServidor)
{
    if (FReserva)
        FReserva->encerrar();
    FLimiteOciosoMs = std::max(1, limiteOciosoMs);
    FOciososPorServidor = std::max(1, ociososPorServidor);
    FReserva = novaReserva();
    // Looked at often enough that an attachment outlives its limit by a quarter of it at
    // most, and at most a second.
    FVigiaOciosos.setInterval(std::clamp(FLimiteOciosoMs / 4, 10, 1000));
    FVigiaOciosos.start();
}

void TMotorExecucao::fecharAnexos()
{
    if (!FReserva)
        return;
    // A run under way gives its attachments back to the pool it started with, which closes
    // them then.
    FReserva->encerrar();
    FReserva = novaReserva();
}

int TMotorExecucao::anexosOciosos() const
{
    return FReserva ? FReserva->ociosos() : 0;
}

void TMotorExecucao::vigiar()
{
    if (!FEstado)
        return;
    std::lock_guard trava(FEstado->mutex);
    FEstado->vigiar(FEstado);
}

// Moves to lote the outcomes that ended first, up to about linhasPorLote rows (one at least,
// however large).
void TMotorExecucao::tirarLote(std::vector<TResultadoBase> &concluidas,
                               std::vector<TResultadoBase> &lote)
{
    std::size_t quantos = 0;
    std::size_t linhas = 0;
    while (quantos < concluidas.size() && (quantos == 0 || linhas < linhasPorLote))
        linhas += std::size_t(concluidas[quantos++].quantasLinhas());
    if (quantos == concluidas.size()) {
        lote.swap(concluidas);
        return;
    }
    const auto fimDoLote = concluidas.begin() + std::ptrdiff_t(quantos);
    lote.assign(std::make_move_iterator(concluidas.begin()), std::make_move_iterator(fimDoLote));
    concluidas.erase(concluidas.begin(), fimDoLote);
}

void TMotorExecucao::entregar()
{
    const std::shared_ptr<TEstado> estado = FEstado;
    if (!estado || !FEmExecucao)
        return;
    std::vector<TResultadoBase> iniciadas;
    std::vector<TResultadoBase> lote;
    bool fim;
    {
        std::lock_guard trava(estado->mutex);
        fim = estado->todasRelatadas();
        // Batches, not a call per database: the list is told once per interval. The first
        // answer goes at once: the interval may have been started by reports of starts only.
        const bool primeiraResposta = FConcluidas == 0 && !estado->concluidas.empty();
        if (!fim && !primeiraResposta && !FRestoPendente && FUltimaEntrega.isValid() &&
            FUltimaEntrega.elapsed() < intervaloEntregaMs) {
            QTimer::singleShot(intervaloEntregaMs - FUltimaEntrega.elapsed(), this,
                               [this]() { entregar(); });
            return;
        }
        estado->entregaPedida = false;
        iniciadas.swap(estado->iniciadas);
        tirarLote(estado->concluidas, lote);
        FRestoPendente = !estado->concluidas.empty();
        fim = fim && !FRestoPendente;
    }
    // What did not fit goes on the next turn of the event loop, after the list has been
    // shown: databases that all end at once (a run on kept attachments) would otherwise
    // reach the list in one batch of hundreds of thousands of rows.
    if (FRestoPendente)
        QTimer::singleShot(0, this, [this]() { entregar(); });
    FUltimaEntrega.start();
    for (const TResultadoBase &r : lote) {
        ++FConcluidas;
        if (r.falhou())
            ++FResumo.falhas;
        if (r.cancelada)
            ++FResumo.canceladas;
        if (!r.falhou() && r.quantasLinhas() > 0)
            ++FResumo.comResultado;
    }
    std::vector<int> posicoes;
    posicoes.reserve(lote.size());
    for (const TResultadoBase &r : lote)
        posicoes.push_back(r.indice);
    FExecucao->adicionar(lote);
    try {
        for (const TResultadoBase &r : iniciadas)
            FSaida.baseIniciada(r);
        if (!posicoes.empty())
            FSaida.basesConcluidas(*FExecucao, posicoes);
    } catch (...) {
        qWarning("TMotorExecucao: the sink failed: %s",
                 qPrintable(mensagemDaExcecao(std::current_exception())));
    }
    if (!fim || FEstado != estado)
        return;
    FEmExecucao = false;
    FVigia.stop();
    FResumo.ms = FRelogio.elapsed();
    try {
        FSaida.execucaoConcluida(FResumo);
    } catch (...) {
        qWarning("TMotorExecucao: the sink failed: %s",
                 qPrintable(mensagemDaExcecao(std::current_exception())));
    }
}

int TMotorExecucao::trabalhadoresAtivos()
{
    return threadsVivas;
}

int TMotorExecucao::execucoesEmAndamento()
{
    return int(std::count_if(motores.begin(), motores.end(),
                             [](const TMotorExecucao *m) { return m->emExecucao(); }));
}

void TMotorExecucao::cancelarTodas()
{
    for (TMotorExecucao *motor : motores)
        motor->cancelar();
}

bool TMotorExecucao::aguardarTodas(int limiteMs)
{
    const QDeadlineTimer prazo(limiteMs);
    while ((threadsVivas > threadsAbandonadas || threadsFechando > 0) && !prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return threadsVivas == 0 && threadsFechando == 0;
}

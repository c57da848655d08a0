/*
 * Runs one SQL text (or a set of checks, or a listing of stored runs) over the databases in a data
 * folder's catalogue, and turns the outcome into an exit status. executarLinhaComando calls
 * executar, which reads the options, reads any checks, and picks the databases through
 * pastaDeDados and basesDoCatalogo before it takes one of three paths. The main path opens the
 * output and lets rodar drive TMotorExecucao inside the Qt event loop; TSaidaComando gets each
 * finished database and quits the loop at the end. Then the stored run is completed and
 * concluirSaida writes the tail of the output. The globals motorAtual and sinalRecebido are shared
 * with cancelarPorSinal. EUso maps to status 2, EGravacao to status 3, and any received signal to
 * 128 plus the signal number.
 */
#include "comando/linhaComando.h"

#include "catalog/uTZamDadosList.h"
#include "catalog/varredura.h"
#include "comando/saidasVigia.h"
#include "execucao/armazemExecucoes.h"
#include "execucao/destinoSaida.h"
#include "execucao/formatosSaida.h"
#include "execucao/gravadorRegistros.h"
#include "execucao/motorExecucao.h"
#include "launcher/zamcon.h"
#include "platform/ambienteC.h"
#include "platform/arquivoTexto.h"
#include "platform/caminhos.h"
#include "platform/erros.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// These are the exit statuses. executarLinhaComando returns saidaUso for any EZamErro other than
// EGravacao, and saidaGravacao for EGravacao unless a signal came. After a signal, executar,
// executarVerificacoes and executarLinhaComando return 128 + sinalRecebido instead.
constexpr int saidaOk = 0;
constexpr int saidaFalhas = 1;
constexpr int saidaUso = 2;
constexpr int saidaGravacao = 3;

// This is looked up in the folder that executar gets from pastaDeConfiguracao, not necessarily the
// program's own folder.
const QString arquivoHosts = QStringLiteral("ZamDados.Hosts.txt");

// The run under way, for the signal handler; set only while it exists.
TMotorExecucao *motorAtual = nullptr;
// Holds the number of the last signal passed to cancelarPorSinal, and 0 while none has come. For
// example, SIGINT (2) gives exit status 130 and SIGTERM (15) gives 143.
int sinalRecebido = 0;

// Flushes at once, so each "\r" progress update and each warning shows up before the next one.
// Callers supply their own line ends.
void avisar(const QString &texto)
{
    std::fputs(texto.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Bad usage, a catalogue that cannot be loaded, a text that may not run.
class EUso : public EZamErro
{
public:
    using EZamErro::EZamErro;
};

// The output could not be written whole.
class EGravacao : public EZamErro
{
public:
    using EZamErro::EZamErro;
};

// Filled only by lerOpcoes, after the options have been checked against each other. The defaults
// here match the parser's defaults.
struct TOpcoes
{
    QString pasta;
    QString sql;
    TAgrupamentoSaida agrupamento = TAgrupamentoSaida::Base;
    TFormatoSaida formato = TFormatoSaida::Tabela;
    QString saida;
    // lerOpcoes fills paraleloPorServidor and confiarNasRotinas here, and also tempoLimiteSegundos
    // when -t is given.
    TOpcoesExecucao execucao;
    QString filtro;
    // Only these databases (from --repetir), when set.
    std::optional<QStringList> repetir;
    // Grouped by difference: the database to compare with instead of the majority.
    QString referencia;
    // The run is kept in the user's store.
    bool guardar = true;
    // An earlier run to compare with: a stored run's id or a jsonl file.
    QString comparar;
    // A check file or a folder of checks to run instead of a text.
    QString verificar;
    // Only list the stored runs.
    bool listar = false;
};

// toInt fails for "", "abc", "2.5" or a number beyond int, and the check also refuses zero and
// negatives. For example, "--paralelo 0" gives valor 0 and throws EUso, while "4" returns 4.
int inteiroPositivo(const QString &texto, const QString &opcao)
{
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (!ok || valor <= 0)
        throw EUso(QStringLiteral("%1 espera um número inteiro maior que zero, não \"%2\".")
                       .arg(opcao, texto));
    return valor;
}

// A text file that someone else wrote: UTF-8 with or without its mark, or Windows-1252
// with a warning when it is not valid UTF-8.
QString lerArquivoTexto(const QString &arquivo)
{
    // "-" stands for standard input, both for reading and in the messages.
    const bool padrao = arquivo == u"-";
    const QString nome = padrao ? QStringLiteral("a entrada padrão") : arquivo;
    QFile entrada;
    bool aberta;
    if (padrao) {
        aberta = entrada.open(stdin, QIODevice::ReadOnly);
    } else {
        entrada.setFileName(arquivo);
        aberta = entrada.open(QIODevice::ReadOnly);
    }
    if (!aberta)
        throw EUso(QStringLiteral("Não foi possível ler %1: %2").arg(nome, entrada.errorString()));
    // The error is checked after readAll, so a read that breaks off part way is not taken for a
    // short text.
    const QByteArray bytes = entrada.readAll();
    if (entrada.error() != QFileDevice::NoError)
        throw EUso(QStringLiteral("Não foi possível ler %1: %2").arg(nome, entrada.errorString()));
    bool ansi = false;
    const QString texto = decodificarTextoRecebido(bytes, &ansi);
    // Text that is not valid UTF-8 is still used; the user only gets a warning on stderr.
    if (ansi)
        avisar(
            QStringLiteral("zamdados-sql: aviso: %1 não está em UTF-8; lido como Windows-1252.\n")
                .arg(nome));
    return texto;
}

// Parses the arguments, then picks the mode (list, check, or a text given on the command line or
// by --arquivo), then checks the options against each other. Every refusal is an EUso.
TOpcoes lerOpcoes(const QStringList &argumentos)
{
    QCommandLineParser leitor;
    leitor.setApplicationDescription(QStringLiteral(
        "Executa uma consulta SQL (só SELECT) em todas as bases do catálogo de uma pasta de "
        "dados e mostra os resultados.\n\n"
        "Status de saída: 0 quando todas as bases responderam, 1 quando alguma falhou ou foi "
        "cancelada (com --verificar, também quando uma verificação não vale), 2 para uso "
        "incorreto, catálogo ilegível, texto recusado ou verificação com erro, 3 quando a "
        "saída não pôde ser gravada por inteiro, 130 após Ctrl+C, 143 após SIGTERM.\n\n"
        "ZamDados.Hosts.txt e zamcon.ini: com o programa instalado (em /usr/bin, por exemplo), "
        "ficam na pasta dada pela variável de ambiente ZAMDADOS_PASTA ou, sem ela, em "
        "~/.config/ZamDados; uma cópia do programa noutra pasta (ao lado do ZAM7.exe) os "
        "guarda na própria pasta, ou em ZAMDADOS_PASTA quando não pode gravar nela."));
    leitor.addHelpOption();
    leitor.addVersionOption();
    leitor.addPositionalArgument(QStringLiteral("SQL"),
                                 QStringLiteral("O texto da consulta (ou use --arquivo)."),
                                 QStringLiteral("[SQL]"));
    const QCommandLineOption pasta({"p", "pasta"},
                                   QStringLiteral("Pasta de dados (compartilhamento) cujo catálogo "
                                                  "usar; padrão: a que a janela abre ao iniciar, "
                                                  "da lista ZamDados.Hosts.txt."),
                                   QStringLiteral("PASTA"));
    const QCommandLineOption arquivo({"a", "arquivo"},
                                     QStringLiteral("Lê o texto SQL do arquivo (\"-\" = entrada "
                                                    "padrão)."),
                                     QStringLiteral("ARQUIVO"));
    const QCommandLineOption agrupar(
        {"g", "agrupar"},
        QStringLiteral("base, resultado ou diferenca (padrão: base). diferenca agrupa as bases "
                       "pelo resultado inteiro (todos os campos, linhas em qualquer ordem, a "
                       "não ser com ORDER BY) e diz de cada uma se é igual à maioria, difere "
                       "ou falhou."),
        QStringLiteral("base|resultado|diferenca"), QStringLiteral("base"));
    const QCommandLineOption referencia(
        QStringLiteral("referencia"),
        QStringLiteral("Com -g diferenca, compara as bases com a base NOME em vez da maioria "
                       "(sem -g, implica -g diferenca)."),
        QStringLiteral("NOME"));
    const QCommandLineOption formato({"f", "formato"},
                                     QStringLiteral("Formato da saída: tabela, csv ou jsonl "
                                                    "(padrão: tabela). NULL é null em jsonl e um "
                                                    "campo vazio em csv e tabela, como um texto "
                                                    "vazio."),
                                     QStringLiteral("tabela|csv|jsonl"), QStringLiteral("tabela"));
    const QCommandLineOption saida({"o", "saida"},
                                   QStringLiteral("Grava a saída no arquivo em vez da saída "
                                                  "padrão: só um arquivo comum, substituído por "
                                                  "inteiro ao final de uma execução que não foi "
                                                  "interrompida."),
                                   QStringLiteral("ARQUIVO"));
    const QCommandLineOption paralelo(
        {"j", "paralelo"},
        QStringLiteral("Conexões simultâneas por servidor (padrão: %1).")
            .arg(TOpcoesExecucao::paraleloPadrao),
        QStringLiteral("N"), QString::number(TOpcoesExecucao::paraleloPadrao));
    const QCommandLineOption tempo({"t", "tempo-limite"},
                                   QStringLiteral("Limite por base, em segundos; passado ele, a "
                                                  "base é cancelada e conta como falha."),
                                   QStringLiteral("S"));
    const QCommandLineOption base({"b", "base"},
                                  QStringLiteral("Só as bases cujo nome contém TEXTO (sem "
                                                 "distinguir maiúsculas)."),
                                  QStringLiteral("TEXTO"));
    const QCommandLineOption repetir({"r", "repetir"},
                                     QStringLiteral("Só as bases que falharam (ou foram "
                                                    "canceladas) na saída jsonl ou csv (por "
                                                    "base) de uma execução anterior."),
                                     QStringLiteral("ARQUIVO"));
    const QCommandLineOption confiar(
        QStringLiteral("confiar-rotinas"),
        QStringLiteral("Executa também nas bases onde a consulta usa um procedimento, uma função "
                       "ou uma view que pode alterar dados (por padrão o texto é recusado nessas "
                       "bases, com o nome da rotina)."));
    const QCommandLineOption naoGuardar(
        QStringLiteral("nao-guardar"),
        QStringLiteral("Não guarda a execução entre as execuções do usuário (%1).")
            .arg(TArmazemExecucoes::pastaPadrao()));
    const QCommandLineOption comparar(
        QStringLiteral("comparar"),
        QStringLiteral("Compara o resultado com uma execução anterior (\"anterior\": a última "
                       "guardada do mesmo texto na mesma pasta; o código de uma execução "
                       "guardada, veja --execucoes; ou um arquivo gravado com -f jsonl) e mostra "
                       "de cada base se "
                       "mudou, ficou igual, é nova, saiu, voltou a responder, passou a falhar "
                       "ou segue falhando: base;situacao;descricao;erro."),
        QStringLiteral("ANTERIOR"));
    const QCommandLineOption verificar(
        QStringLiteral("verificar"),
        QStringLiteral("Executa a verificação do arquivo, ou todas as da pasta (*.verificacao), "
                       "e mostra só as exceções: verificacao;base;esperado;encontrado;erro. "
                       "Status 0 quando todas valem em todas as bases, 1 quando alguma não "
                       "vale ou uma base falhou, 2 para um arquivo de verificação com erro. "
                       "Padrão das verificações: %1.")
            .arg(TVerificacao::pastaPadrao()),
        QStringLiteral("ARQUIVO|PASTA"));
    const QCommandLineOption listar(
        QStringLiteral("execucoes"),
        QStringLiteral("Lista as execuções guardadas da pasta de dados (código, quando, bases, "
                       "falhas, texto), da mais nova à mais velha, e termina."));
    leitor.addOptions({pasta, arquivo, agrupar, formato, saida, paralelo, tempo, base, repetir,
                       confiar, referencia, naoGuardar, comparar, verificar, listar});
    // Unknown options and options missing their value end up here, as status 2.
    if (!leitor.parse(argumentos))
        throw EUso(leitor.errorText());
    // --help and --version print to stdout and end the process with status 0, right here in the
    // parser.
    if (leitor.isSet(QStringLiteral("help"))) {
        std::fputs(leitor.helpText().toLocal8Bit().constData(), stdout);
        std::exit(saidaOk);
    }
    if (leitor.isSet(QStringLiteral("version"))) {
        std::fputs(QStringLiteral("zamdados-sql %1\n")
                       .arg(QCoreApplication::applicationVersion())
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        std::exit(saidaOk);
    }

    TOpcoes opcoes;
    opcoes.pasta = leitor.value(pasta);
    opcoes.guardar = !leitor.isSet(naoGuardar);
    opcoes.comparar = leitor.value(comparar);
    opcoes.verificar = leitor.value(verificar);
    opcoes.listar = leitor.isSet(listar);
    const QStringList posicionais = leitor.positionalArguments();
    // Listing and checking take their SQL from elsewhere, so the options about the text are
    // refused. For example, "--execucoes -a x.sql" gives "--arquivo não vale com --execucoes.",
    // since names().constLast() is the long name. When both modes are set, the message names
    // execucoes.
    if (opcoes.listar || leitor.isSet(verificar)) {
        for (const QCommandLineOption &outra : {arquivo, agrupar, referencia, comparar, repetir}) {
            if (leitor.isSet(outra))
                throw EUso(QStringLiteral("--%1 não vale com --%2.")
                               .arg(outra.names().constLast(), opcoes.listar
                                                                   ? QStringLiteral("execucoes")
                                                                   : QStringLiteral("verificar")));
        }
        if (!posicionais.isEmpty())
            throw EUso(opcoes.listar ? QStringLiteral("--execucoes não recebe texto SQL.")
                                     : QStringLiteral("Com --verificar, o texto SQL vem das "
                                                      "verificações, não da linha de comando."));
    } else if (leitor.isSet(arquivo)) {
        if (!posicionais.isEmpty())
            throw EUso(QStringLiteral("Dê o texto SQL ou --arquivo, não os dois."));
        opcoes.sql = lerArquivoTexto(leitor.value(arquivo));
    } else if (posicionais.size() == 1) {
        opcoes.sql = posicionais.first();
    } else {
        throw EUso(posicionais.isEmpty() ? QStringLiteral("Falta o texto SQL (ou --arquivo).")
                                         : QStringLiteral("Dê o texto SQL como um só argumento, "
                                                          "entre aspas."));
    }
    // In list and check mode, sql stays empty on purpose, so this test skips those modes.
    if (opcoes.sql.trimmed().isEmpty() && opcoes.verificar.isEmpty() && !opcoes.listar)
        throw EUso(QStringLiteral("O texto SQL está vazio."));
    // isSet is true only for options the user typed. The default "base" of --agrupar therefore
    // does not trigger this refusal.
    if (leitor.isSet(comparar) && (leitor.isSet(agrupar) || leitor.isSet(referencia)))
        throw EUso(QStringLiteral("--comparar mostra as bases pela mudança: não vale com "
                                  "--agrupar nem --referencia."));

    opcoes.referencia = leitor.value(referencia);
    // --referencia given alone implies grouping by difference. "-g base --referencia X" keeps base
    // and is refused below.
    const QString agrupamento = !leitor.isSet(agrupar) && leitor.isSet(referencia)
                                    ? QStringLiteral("diferenca")
                                    : leitor.value(agrupar);
    if (agrupamento == u"base")
        opcoes.agrupamento = TAgrupamentoSaida::Base;
    else if (agrupamento == u"resultado")
        opcoes.agrupamento = TAgrupamentoSaida::Resultado;
    else if (agrupamento == u"diferenca")
        opcoes.agrupamento = TAgrupamentoSaida::Diferenca;
    else
        throw EUso(QStringLiteral("--agrupar espera base, resultado ou diferenca, não \"%1\".")
                       .arg(agrupamento));
    if (leitor.isSet(referencia) && opcoes.agrupamento != TAgrupamentoSaida::Diferenca)
        throw EUso(QStringLiteral("--referencia só vale com -g diferenca."));
    const QString nomeFormato = leitor.value(formato);
    if (nomeFormato == u"tabela")
        opcoes.formato = TFormatoSaida::Tabela;
    else if (nomeFormato == u"csv")
        opcoes.formato = TFormatoSaida::Csv;
    else if (nomeFormato == u"jsonl")
        opcoes.formato = TFormatoSaida::Jsonl;
    else
        throw EUso(
            QStringLiteral("--formato espera tabela, csv ou jsonl, não \"%1\".").arg(nomeFormato));
    opcoes.saida = leitor.value(saida);
    // --paralelo always has a value because it has a default, so it is always checked. -t is only
    // checked when given; otherwise TOpcoesExecucao keeps its own value.
    opcoes.execucao.paraleloPorServidor = inteiroPositivo(leitor.value(paralelo), "--paralelo");
    if (leitor.isSet(tempo))
        opcoes.execucao.tempoLimiteSegundos =
            inteiroPositivo(leitor.value(tempo), "--tempo-limite");
    opcoes.filtro = leitor.value(base);
    opcoes.execucao.confiarNasRotinas = leitor.isSet(confiar);
    // Because the file is read with lerArquivoTexto, "-" reads the earlier output from standard
    // input. Read and parse errors get the option and file name as a prefix. An empty list is
    // handled by executar.
    if (leitor.isSet(repetir)) {
        try {
            opcoes.repetir = basesQueFalharam(lerArquivoTexto(leitor.value(repetir)));
        } catch (const EZamErro &erro) {
            throw EUso(
                QStringLiteral("--repetir %1: %2").arg(leitor.value(repetir), erro.mensagem()));
        }
    }
    return opcoes;
}

// The data folder the window would open at start: of the list beside the program, the last
// one on a local disk "c:\", else the first; or the one named.
TZamDadosHostPtr pastaDeDados(const QString &pastaPrograma, const QString &nomeada)
{
    // The list is only read when its file exists. Its constructor may rewrite a list in the short
    // form.
    const QString lista = juntarCaminho(pastaPrograma, arquivoHosts);
    std::unique_ptr<TZamDadosHostList> hosts;
    if (QFileInfo::exists(caminhoLocal(lista)))
        hosts = std::make_unique<TZamDadosHostList>(lista);
    // A named folder is found by exact key, where letter case counts. A name that is not listed
    // becomes a folder of its own through avulso.
    if (!nomeada.isEmpty()) {
        if (hosts) {
            if (const TZamDadosHostPtr registrado = hosts->items().value(nomeada))
                return registrado;
        }
        return TZamDadosHost::avulso(nomeada);
    }
    const std::vector<TZamDadosHostPtr> ordenados =
        hosts ? hosts->ordenados() : std::vector<TZamDadosHostPtr>();
    const int posicao = TZamDadosHostList::posicaoInicial(ordenados);
    // With no list file, or a list with no entries, ordenados is empty and posicaoInicial gives
    // -1.
    if (posicao < 0)
        throw EUso(QStringLiteral("Nenhuma pasta de dados em %1: use --pasta.").arg(lista));
    return ordenados[std::size_t(posicao)];
}

// The databases a run takes, and the data folder they are of.
struct TCatalogoEscolhido
{
    QString pasta;
    // The databases are in the catalogue's key order, because QMap iterates by database name.
    std::vector<TZamDadosItemPtr> bases;
};

// Loads the catalogue of the chosen data folder. When no catalogue file exists, it scans ZAM_DADOS
// once with the default port from zamcon, and buscarBases saves the catalogue as well. Every
// EZamErro inside is turned into an EUso that names the folder.
TCatalogoEscolhido basesDoCatalogo(const QString &pastaPrograma, const TOpcoes &opcoes)
{
    const TZamDadosHostPtr host = pastaDeDados(pastaPrograma, opcoes.pasta);
    std::unique_ptr<TZamDadosList> catalogo;
    try {
        catalogo = std::make_unique<TZamDadosList>(host);
        if (!QFileInfo(caminhoLocal(catalogo->fileName())).isFile()) {
            const TZamcon zamcon(juntarCaminho(pastaPrograma, TZamcon::nomeArquivo));
            // A folder that is not there (a typing slip) would run in no database and end
            // as a success.
            if (!buscarBases(*catalogo, zamcon.lerPortaPadrao())) {
                // verificarPastaDeDados throws the precise reason (folder missing, no ZAM_DADOS,
                // blank path). If it returns, both folders exist but could not be listed, so the
                // generic message follows.
                verificarPastaDeDados(host->compartilhamento());
                throw EZamErro(QStringLiteral("a pasta ZAM_DADOS não pôde ser lida"));
            }
        }
    } catch (const EZamErro &erro) {
        throw EUso(QStringLiteral("O catálogo de %1 não pôde ser carregado: %2")
                       .arg(host->compartilhamento(), erro.mensagem()));
    }
    std::vector<TZamDadosItemPtr> bases;
    // --repetir keeps exact names only, and --base keeps names that contain the text in any letter
    // case. When both are given, a database must pass both.
    for (const TZamDadosItemPtr &registro : catalogo->items()) {
        if (opcoes.repetir && !opcoes.repetir->contains(registro->Getnome()))
            continue;
        if (opcoes.filtro.isEmpty() ||
            registro->Getnome().contains(opcoes.filtro, Qt::CaseInsensitive))
            bases.push_back(registro);
    }
    // A choice that leaves nothing is a slip of the user's, not a run in no database.
    if (bases.empty() && !catalogo->items().isEmpty()) {
        if (!opcoes.filtro.isEmpty())
            throw EUso(QStringLiteral("Nenhuma base de %1 tem \"%2\" no nome.")
                           .arg(host->compartilhamento(), opcoes.filtro));
        if (opcoes.repetir && !opcoes.repetir->isEmpty())
            throw EUso(QStringLiteral("Nenhuma das bases que falharam está no catálogo de %1.")
                           .arg(host->compartilhamento()));
    }
    return {host->compartilhamento(), std::move(bases)};
}

// The position of --referencia among the databases of the run, or -1 without it.
int posicaoDaReferencia(const std::vector<TZamDadosItemPtr> &bases, const TOpcoes &opcoes)
{
    // Matches names regardless of letter case and takes the first match. The index points into
    // bases and reaches the output writer through setOpcoesDiferenca. An unknown name fails before
    // anything runs.
    if (opcoes.referencia.isEmpty())
        return -1;
    for (std::size_t i = 0; i < bases.size(); ++i) {
        if (bases[i]->Getnome().compare(opcoes.referencia, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    throw EUso(QStringLiteral("A base de referência \"%1\" não está entre as bases da execução.")
                   .arg(opcoes.referencia));
}

// The run's sink: the writer when the output is written as the run goes, the stored run,
// progress on a terminal, and the end of the program. An output that cannot be written stops
// the run: what would follow is lost anyway.
class TSaidaComando : public ISaidaExecucao
{
public:
    // destino and gravacao belong to the caller and are held by reference. gravacao is a reference
    // to the caller's unique_ptr, so the reset in guardar also leaves concluirGuardada with
    // nothing to complete.
    TSaidaComando(TGravadorResultados *gravador, TDestinoSaida &destino,
                  std::unique_ptr<TGravacaoExecucao> &gravacao, bool progresso)
        : FGravador(gravador)
        , FDestino(destino)
        , FGravacao(gravacao)
        , FProgresso(progresso)
    {
    }

    // Counts and stores each database in the batch first, then writes the batch. After the first
    // write failure, FErroGravacao stays set, later batches are not written, and the engine is
    // cancelled; rodar then discards the output and throws EGravacao.
    void basesConcluidas(const TExecucao &execucao, const std::vector<int> &posicoes) override
    {
        for (const int posicao : posicoes) {
            const TResultadoBase &r = execucao.resultados()[std::size_t(posicao)];
            ++FConcluidas;
            FFalhas += r.falhou() ? 1 : 0;
            guardar(r);
        }
        if (FGravador && FErroGravacao.isEmpty()) {
            try {
                FGravador->adicionar(execucao, posicoes);
                // Whoever reads the jsonl as it comes (a pipe) gets each batch at once.
                if (!FDestino.flush())
                    throw EZamErro(FDestino.errorString());
            } catch (const EZamErro &erro) {
                FErroGravacao = erro.mensagem();
                if (motorAtual)
                    motorAtual->cancelar();
            }
        }
        // Each update begins with "\r", so on a terminal it overwrites the previous one. It shows
        // the finished count over the total, then the number of failures.
        if (FProgresso)
            avisar(QStringLiteral("\r%1/%2 · %3")
                       .arg(FConcluidas)
                       .arg(contagem(qint64(execucao.resultados().size()), QStringLiteral("base"),
                                     QStringLiteral("bases")),
                            contagem(FFalhas, QStringLiteral("falha"), QStringLiteral("falhas"))));
    }

    // Prints a newline to end the progress line, keeps the summary for rodar, and makes the exec()
    // call in rodar return.
    void execucaoConcluida(const TResumoExecucao &resumo) override
    {
        if (FProgresso)
            avisar(QStringLiteral("\n"));
        FResumo = resumo;
        QCoreApplication::exit(0);
    }

    TResumoExecucao FResumo;
    // Why the output stopped; empty while it is whole.
    QString FErroGravacao;

private:
    // Into the stored run as it comes; a store that cannot be written warns, and the run goes
    // on without it.
    void guardar(const TResultadoBase &resultado)
    {
        // After the first failure the pointer is null, so a run gives at most one warning about
        // the store.
        if (!FGravacao)
            return;
        try {
            FGravacao->adicionar(resultado);
        } catch (const EZamErro &erro) {
            avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(erro.mensagem()));
            FGravacao.reset();
        }
    }

    TGravadorResultados *FGravador;
    TDestinoSaida &FDestino;
    std::unique_ptr<TGravacaoExecucao> &FGravacao;
    bool FProgresso;
    int FConcluidas = 0;
    int FFalhas = 0;
};

// Runs execucao's text over its databases, the outcomes into execucao and, when given, to
// gravador and to the stored run (gravacao) as they come; returns when every database has
// ended.
TResumoExecucao rodar(TExecucao &execucao, const TOpcoes &opcoes, TGravadorResultados *gravador,
                      TDestinoSaida &destino, std::unique_ptr<TGravacaoExecucao> &gravacao)
{
    // Progress is shown only when stderr is a terminal, which keeps "\r" lines out of redirected
    // logs.
    TSaidaComando saida(gravador, destino, gravacao, ::isatty(STDERR_FILENO));
    TMotorExecucao motor(saida);
    // While motorAtual is set, a signal cancels the run instead of ending the process. The guard
    // clears it on every exit, exceptions included, so a signal that comes after rodar goes to
    // _Exit in cancelarPorSinal.
    motorAtual = &motor;
    const auto semMotor = qScopeGuard([]() { motorAtual = nullptr; });
    try {
        // Grouped by result only the first field is shown; a run that is kept, compared or
        // checked keeps every field.
        const bool apenasPrimeiro = opcoes.agrupamento == TAgrupamentoSaida::Resultado &&
                                    !opcoes.guardar && opcoes.comparar.isEmpty();
        // Output by database or by result reads each database's rows once, in order: they
        // are kept compactly, whatever their number. Grouping by difference, comparing and
        // checking compare rows with rows, and keep them as values.
        const bool compacto = opcoes.agrupamento != TAgrupamentoSaida::Diferenca &&
                              opcoes.comparar.isEmpty() && opcoes.verificar.isEmpty();
        // A text refused when the run starts becomes EUso (status 2), before any database has been
        // read.
        motor.iniciar(execucao,
                      compacto ? lerCompacto(execucao.local(), apenasPrimeiro)
                               : lerComoTexto(execucao.local(), apenasPrimeiro),
                      opcoes.execucao);
    } catch (const EZamErro &erro) {
        throw EUso(erro.mensagem());
    }
    // Blocks until execucaoConcluida calls QCoreApplication::exit.
    QCoreApplication::exec();
    // The partial output is dropped, so a file is never put in place with only part of its
    // content.
    if (!saida.FErroGravacao.isEmpty()) {
        destino.descartar();
        throw EGravacao(saida.FErroGravacao + QStringLiteral("; a execução foi interrompida."));
    }
    return saida.FResumo;
}

// A fixed pt-BR locale that every TExecucao gets, whatever the machine's own locale is.
const QLocale localDaSaida(QLocale::Portuguese, QLocale::Brazil);

// inicio is the UTC time taken just before the run. The counts are copied from the run's summary.
TExecucaoGuardada dadosGuardados(const TExecucao &execucao, const TResumoExecucao &resumo,
                                 const QString &pasta, const QString &verificacao,
                                 const QDateTime &inicio)
{
    TExecucaoGuardada dados;
    dados.pasta = pasta;
    dados.sql = execucao.sql();
    dados.quando = inicio;
    dados.ms = resumo.ms;
    dados.bases = resumo.bases;
    dados.comResultado = resumo.comResultado;
    dados.falhas = resumo.falhas;
    dados.verificacao = verificacao;
    return dados;
}

// Keeps the run in the user's store; a store that cannot be written only warns. Returns the
// stored run's id, empty when it was not stored.
QString guardar(const TExecucao &execucao, const TResumoExecucao &resumo, const QString &pasta,
                const QString &verificacao, const QDateTime &inicio)
{
    // On failure the id is empty, so executar's summary leaves out " · guardada:".
    try {
        return TArmazemExecucoes()
            .guardar(dadosGuardados(execucao, resumo, pasta, verificacao, inicio), execucao)
            .id;
    } catch (const EZamErro &erro) {
        avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(erro.mensagem()));
        return QString();
    }
}

// The store begun before the run, so that each database goes into it as it ends; null (with
// a warning) when the store cannot be written.
std::unique_ptr<TGravacaoExecucao> comecarAGuardar(const TExecucao &execucao)
{
    // The names are in the order of execucao.resultados().
    QStringList nomes;
    for (const TResultadoBase &r : execucao.resultados())
        nomes << r.nome;
    try {
        return std::make_unique<TGravacaoExecucao>(TArmazemExecucoes(), nomes, execucao.local());
    } catch (const EZamErro &erro) {
        avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(erro.mensagem()));
        return nullptr;
    }
}

// The run begun with comecarAGuardar put in the store; as guardar.
QString concluirGuardada(std::unique_ptr<TGravacaoExecucao> &gravacao, const TExecucao &execucao,
                         const TResumoExecucao &resumo, const QString &pasta,
                         const QDateTime &inicio)
{
    // Null when the store could not be started, or when it failed during the run and TSaidaComando
    // reset it.
    if (!gravacao)
        return QString();
    try {
        return gravacao->concluir(dadosGuardados(execucao, resumo, pasta, QString(), inicio)).id;
    } catch (const EZamErro &erro) {
        avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(erro.mensagem()));
        return QString();
    }
}

// After the run: the rest of the output and the file put in place. A file is only put in
// place by a run that was not interrupted; a SIGTERM leaves standard output as it is, while
// after Ctrl+C what the run gave is completed there, unless another signal comes.
void concluirSaida(const std::function<void()> &escreverFim, TDestinoSaida &destino)
{
    // If a signal came and the output is a file, or the signal was SIGTERM, the output is
    // discarded. After Ctrl+C on standard output, the tail is still written, so what was printed
    // stays consistent.
    if (sinalRecebido && (!destino.ehSaidaPadrao() || sinalRecebido == SIGTERM)) {
        destino.descartar();
        throw EGravacao(destino.ehSaidaPadrao()
                            ? QStringLiteral("Interrompido.")
                            : QStringLiteral("Interrompido: %1 ficou como estava; o resultado "
                                             "parcial não foi gravado.")
                                  .arg(destino.descricao()));
    }
    // Takes the count of signals so far; any later signal makes destino interrupt the writing.
    // This count is sinaisRecebidos(), not sinalRecebido.
    destino.interromperQuando([antes = sinaisRecebidos()]() { return sinaisRecebidos() > antes; });
    try {
        escreverFim();
        destino.concluir();
    } catch (const EZamErro &erro) {
        // The output is discarded on any failure, so a target file keeps its old content. The
        // message says whether a signal or a write error was the cause.
        destino.descartar();
        if (destino.interrompido())
            throw EGravacao(destino.ehSaidaPadrao()
                                ? QStringLiteral("Interrompido durante a gravação da saída.")
                                : QStringLiteral("Interrompido: %1 ficou como estava.")
                                      .arg(destino.descricao()));
        throw EGravacao(erro.mensagem());
    }
}

// An output that cannot be opened is a usage error: nothing has run yet.
void abrir(TDestinoSaida &destino)
{
    // The output is opened before any database is queried, so a bad -o target fails with status 2
    // and nothing has run.
    try {
        destino.abrir();
    } catch (const EZamErro &erro) {
        throw EUso(erro.mensagem());
    }
}

// The earlier run --comparar names: a file written with -f jsonl, a stored run's id, or
// "anterior", the newest stored run of the same text over the same data folder.
TExecucao execucaoAnterior(const TOpcoes &opcoes, const QString &pasta)
{
    try {
        // An existing file wins over "anterior" and over ids. A file named "anterior" in the
        // current folder would be read as jsonl.
        if (QFileInfo(opcoes.comparar).isFile())
            return execucaoDeJsonl(lerArquivoTexto(opcoes.comparar), pasta, opcoes.sql);
        const TArmazemExecucoes armazem;
        if (opcoes.comparar == u"anterior") {
            QStringList avisos;
            const auto dados = armazem.anterior(pasta, opcoes.sql, QString(), QString(), &avisos);
            for (const QString &aviso : avisos)
                avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(aviso));
            if (!dados)
                throw EZamErro(
                    QStringLiteral("nenhuma execução guardada deste texto em %1.").arg(pasta));
            // The earlier run is resolved before the run starts, so an unknown id or a missing
            // earlier run fails with status 2 without querying any database.
            return armazem.abrir(dados->id);
        }
        return armazem.abrir(opcoes.comparar);
    } catch (const EZamErro &erro) {
        throw EUso(QStringLiteral("--comparar %1: %2").arg(opcoes.comparar, erro.mensagem()));
    }
}

// Writes the stored runs of the data folder through a TGravadorRegistros in the chosen format, and
// always returns saidaOk unless the output fails.
int listarExecucoes(const TOpcoes &opcoes, const QString &pasta)
{
    QStringList avisos;
    const std::vector<TExecucaoGuardada> execucoes = TArmazemExecucoes().listar(pasta, &avisos);
    for (const QString &aviso : avisos)
        avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(aviso));
    TDestinoSaida destino(opcoes.saida);
    abrir(destino);
    concluirSaida(
        [&]() {
            TGravadorRegistros gravador(opcoes.formato, destino,
                                        {QStringLiteral("codigo"), QStringLiteral("quando"),
                                         QStringLiteral("bases"), QStringLiteral("falhas"),
                                         QStringLiteral("verificacao"), QStringLiteral("sql")});
            for (const TExecucaoGuardada &e : execucoes) {
                // In table format the SQL is collapsed to one line by simplified(). CSV and jsonl
                // keep the exact text.
                QString sql = e.sql.simplified();
                gravador.adicionar({e.id,
                                    e.quando.toLocalTime().toString(QStringLiteral("yyyy-MM-dd "
                                                                                   "HH:mm:ss")),
                                    QString::number(e.bases), QString::number(e.falhas),
                                    e.verificacao,
                                    opcoes.formato == TFormatoSaida::Tabela ? sql : e.sql});
            }
            gravador.concluir();
        },
        destino);
    return saidaOk;
}

// The previous run of a check, when its rule needs one and there is one that can be read.
std::optional<TExecucao> execucaoAnteriorDaVerificacao(const TVerificacao &verificacao,
                                                       const QString &pasta)
{
    // Only the SemMudanca rule compares with an earlier run. The lookup uses the folder, the
    // check's text and the check's name.
    if (verificacao.regra != TRegraVerificacao::SemMudanca)
        return std::nullopt;
    const TArmazemExecucoes armazem;
    QStringList avisos;
    const auto dados =
        armazem.anterior(pasta, verificacao.sql, verificacao.nome, QString(), &avisos);
    for (const QString &aviso : avisos)
        avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(aviso));
    try {
        if (dados)
            return armazem.abrir(dados->id);
    } catch (const EZamErro &erro) {
        avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(erro.mensagem()));
    }
    // Reached both when there is no earlier run and when the earlier run cannot be opened.
    avisar(QStringLiteral("zamdados-sql: aviso: \"%1\" não tem execução anterior nesta pasta "
                          "para comparar; só as falhas contam como exceções.\n")
               .arg(verificacao.nome));
    return std::nullopt;
}

// The checks of --verificar, read before anything else: a file that is wrong is a usage error
// that no database need be read to find.
std::vector<TVerificacao> lerVerificacoes(const TOpcoes &opcoes)
{
    try {
        return TVerificacao::lerTodas(opcoes.verificar);
    } catch (const EZamErro &erro) {
        throw EUso(erro.mensagem());
    }
}

// Runs each check over the same databases and gathers their exceptions, which are written together
// at the end. No writer is passed to rodar, so nothing is written during the runs. The earlier run
// is fetched before the check runs and stored only after, so a check never compares with its own
// run.
int executarVerificacoes(const TOpcoes &opcoes, const std::vector<TVerificacao> &verificacoes,
                         const TCatalogoEscolhido &catalogo)
{
    TDestinoSaida destino(opcoes.saida);
    abrir(destino);
    std::vector<TExcecaoVerificacao> excecoes;
    QStringList resumo;
    for (const TVerificacao &verificacao : verificacoes) {
        const std::optional<TExecucao> anterior =
            execucaoAnteriorDaVerificacao(verificacao, catalogo.pasta);
        TExecucao execucao(verificacao.sql, catalogo.bases, localDaSaida);
        const QDateTime inicio = QDateTime::currentDateTimeUtc();
        TResumoExecucao resumoExecucao;
        // Kept null so that the sink stores nothing per database; guardar below stores the whole
        // run at once.
        std::unique_ptr<TGravacaoExecucao> semGravacao;
        try {
            resumoExecucao = rodar(execucao, opcoes, nullptr, destino, semGravacao);
        } catch (const EUso &erro) {
            // A text that may not run: the check is named, the file is the user's to mend.
            throw EUso(QStringLiteral("%1: %2").arg(verificacao.arquivo, erro.mensagem()));
        }
        // After a signal, the rest of the checks are skipped, and so are the exceptions of the
        // interrupted one. concluirSaida then decides what is written.
        if (sinalRecebido)
            break;
        std::vector<TExcecaoVerificacao> destaVerificacao =
            excecoesDaVerificacao(verificacao, execucao, anterior ? &*anterior : nullptr);
        if (opcoes.guardar)
            guardar(execucao, resumoExecucao, catalogo.pasta, verificacao.nome, inicio);
        // A per-check line for stderr: "vale em" with the number of databases when there is no
        // exception, otherwise the number of exceptions.
        resumo << QStringLiteral("%1: %2").arg(
            verificacao.nome,
            destaVerificacao.empty()
                ? QStringLiteral("vale em %1")
                      .arg(contagem(resumoExecucao.bases, QStringLiteral("base"),
                                    QStringLiteral("bases")))
                : contagem(qint64(destaVerificacao.size()), QStringLiteral("exceção"),
                           QStringLiteral("exceções")));
        excecoes.insert(excecoes.end(), std::make_move_iterator(destaVerificacao.begin()),
                        std::make_move_iterator(destaVerificacao.end()));
    }
    concluirSaida([&]() { escreverExcecoes(opcoes.formato, destino, excecoes); }, destino);
    avisar(resumo.join(u'\n') + u'\n');
    // A signal's status overrides the result of the checks.
    if (sinalRecebido)
        return 128 + sinalRecebido;
    return excecoes.empty() ? saidaOk : saidaFalhas;
}

// Goes through the steps in this order: options, the early return for an empty --repetir, the
// checks (a bad check file fails before the catalogue is touched), the catalogue, and then the
// mode. The reference and the earlier run are resolved before the output is opened.
int executar(const QStringList &argumentos)
{
    const TOpcoes opcoes = lerOpcoes(argumentos);
    // If every database succeeded in the earlier run, the list is empty. Without this return, the
    // filter would leave zero databases and nothing would run, with no word to the user.
    if (opcoes.repetir && opcoes.repetir->isEmpty()) {
        avisar(QStringLiteral("zamdados-sql: nenhuma base falhou na execução anterior; nada a "
                              "repetir.\n"));
        return saidaOk;
    }
    const std::vector<TVerificacao> verificacoes =
        opcoes.verificar.isEmpty() ? std::vector<TVerificacao>() : lerVerificacoes(opcoes);
    const TCatalogoEscolhido catalogo =
        basesDoCatalogo(pastaDeConfiguracao(QCoreApplication::applicationDirPath()), opcoes);
    if (opcoes.listar)
        return listarExecucoes(opcoes, catalogo.pasta);
    if (!verificacoes.empty())
        return executarVerificacoes(opcoes, verificacoes, catalogo);
    const int referencia = posicaoDaReferencia(catalogo.bases, opcoes);
    const std::optional<TExecucao> anterior =
        opcoes.comparar.isEmpty() ? std::nullopt
                                  : std::optional(execucaoAnterior(opcoes, catalogo.pasta));

    TDestinoSaida destino(opcoes.saida);
    abrir(destino);
    TGravadorResultados gravador(opcoes.formato, opcoes.agrupamento, destino);
    // textoTemOrdem(opcoes.sql) lets grouping by difference decide whether row order counts, as
    // the --agrupar help describes.
    gravador.setOpcoesDiferenca({textoTemOrdem(opcoes.sql), referencia});
    TExecucao execucao(opcoes.sql, catalogo.bases, localDaSaida);
    const QDateTime inicio = QDateTime::currentDateTimeUtc();
    std::unique_ptr<TGravacaoExecucao> gravacao =
        opcoes.guardar ? comecarAGuardar(execucao) : nullptr;
    // With --comparar, no writer is passed, so nothing is written while the run goes on; the
    // comparison is written whole at the end.
    const TResumoExecucao resumo =
        rodar(execucao, opcoes, anterior ? nullptr : &gravador, destino, gravacao);
    // Kept before the output is completed: a run interrupted by a signal is a run too, with
    // its cancelled databases, whatever becomes of its output.
    const QString id = concluirGuardada(gravacao, execucao, resumo, catalogo.pasta, inicio);

    // The summary only follows an output that is whole: after a failed write it would read
    // as a success.
    if (anterior)
        concluirSaida(
            [&]() {
                escreverComparacao(opcoes.formato, destino, *anterior, execucao,
                                   textoTemOrdem(opcoes.sql));
            },
            destino);
    else
        concluirSaida([&]() { gravador.concluir(execucao); }, destino);
    // A warning from grouping by difference is shown only after the output is complete.
    if (!gravador.avisoDiferenca().isEmpty())
        avisar(QStringLiteral("zamdados-sql: aviso: %1\n").arg(gravador.avisoDiferenca()));
    avisar(resumo.texto() + (id.isEmpty() ? QString() : QStringLiteral(" · guardada: ") + id) +
           u'\n');
    if (sinalRecebido)
        return 128 + sinalRecebido;
    // A signal's status wins over the failure count. Any failed or cancelled database gives status
    // 1.
    return resumo.falhas > 0 ? saidaFalhas : saidaOk;
}

} // namespace

// During a run, cancels the engine so the run ends with its databases cancelled and the output is
// still handled. Outside a run, it ends the process at once with 128 + sinal; _Exit runs no atexit
// handlers and flushes no stdio buffers.
void cancelarPorSinal(int sinal)
{
    sinalRecebido = sinal;
    if (motorAtual)
        motorAtual->cancelar();
    else
        std::_Exit(128 + sinal);
}

// EGravacao derives from EZamErro, so it must be caught first. EUso and every other EZamErro give
// status 2. Exceptions of other types are not caught here.
int executarLinhaComando(const QStringList &argumentos)
{
    int resultado = saidaUso;
    try {
        resultado = executar(argumentos);
    } catch (const EGravacao &erro) {
        avisar(QStringLiteral("zamdados-sql: %1\n").arg(erro.mensagem()));
        resultado = sinalRecebido ? 128 + sinalRecebido : saidaGravacao;
    } catch (const EZamErro &erro) {
        avisar(QStringLiteral("zamdados-sql: %1\n").arg(erro.mensagem()));
        resultado = saidaUso;
    }
    return resultado;
}

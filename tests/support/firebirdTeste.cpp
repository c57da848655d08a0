/*
 * Builds Firebird databases for tests and reaches the servers that hold them.
 * TServidorFirebirdTeste is a process-wide instance that either reads the port of a server named
 * by ZAMDADOS_FIREBIRD or starts a private one through the script, stopping it at application
 * exit; its port goes into every connection string. TPastaDadosTeste lays out a ZAM_DADOS folder
 * and makes each database by copying a template built once from zam_base.sql, then running its
 * inserts through TConexaoEscrita. TServidorProprioTeste owns a separate server that a test can
 * suspend, resume and restart, while TSessaoPendente keeps a transaction open. Internal failures
 * travel as EFalhaTeste and reach callers as error texts, which are empty on success.
 */
#include "support/firebirdTeste.h"

#include "firebird/conexaoZam.h"
#include "firebird/statusFirebird.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace Firebird;

namespace {

// Formats the exception's status vector into a fixed 4096-byte buffer and trims it.
QString textoDoStatus(const FbException &falha)
{
    char texto[4096];
    mestreFirebird()->getUtilInterface()->formatStatus(texto, sizeof texto, falha.getStatus());
    return QString::fromUtf8(texto).trimmed();
}

// A failure of the builder, with its reason.
class EFalhaTeste : public std::runtime_error
{
public:
    explicit EFalhaTeste(const QString &motivo)
        : std::runtime_error(motivo.toStdString())
        , FMotivo(motivo)
    {
    }
    const QString &motivo() const { return FMotivo; }

private:
    QString FMotivo;
};

// Doubles each single quote and wraps the result in quotes, e.g. a'b becomes 'a''b'.
QString literal(const QString &texto)
{
    QString resultado = texto;
    resultado.replace(u'\'', QStringLiteral("''"));
    return u'\'' + resultado + u'\'';
}

// An absent value becomes the bare keyword null, so the column gets NULL and not the text "null".
QString literalOuNulo(const std::optional<QString> &texto)
{
    return texto ? literal(*texto) : QStringLiteral("null");
}

// Statements are sent as Windows-1252, the character set the write connections declare. A
// character with no Windows-1252 form sets hasError, and the statement is refused instead of sent
// garbled.
QByteArray ansi(const QString &texto)
{
    QStringEncoder codificador("windows-1252");
    QByteArray bytes = codificador(texto);
    if (codificador.hasError())
        throw EFalhaTeste(QStringLiteral("not Windows-1252 text: %1").arg(texto));
    return bytes;
}

// One attachment as KTRWVB through the test server, for writing the test data.
class TConexaoEscrita
{
public:
    // The DPB asks for a UTF-8 file name and WIN1252 connection text. With criar, the file is
    // created with WIN1252 as its default character set and dialect 3; otherwise an existing file
    // is attached.
    TConexaoEscrita(const QString &arquivo, bool criar)
    {
        const QString banco = TServidorFirebirdTeste::instancia().stringConnection(arquivo);
        TStatusFirebird status;
        IXpbBuilder *dpb = mestreFirebird()->getUtilInterface()->getXpbBuilder(
            &status, IXpbBuilder::DPB, nullptr, 0);
        IProvider *provedor = mestreFirebird()->getDispatcher();
        try {
            dpb->insertTag(&status, isc_dpb_utf8_filename);
            dpb->insertString(&status, isc_dpb_user_name,
                              TConsultaZam::usuario.toUtf8().constData());
            dpb->insertString(&status, isc_dpb_password, TConsultaZam::senha.toUtf8().constData());
            dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1252");
            if (criar) {
                dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1252");
                dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
                // Test data need not survive a power failure; this keeps the copies fast.
                dpb->insertInt(&status, isc_dpb_force_write, 0);
                FAttachment = provedor->createDatabase(&status, banco.toUtf8().constData(),
                                                       dpb->getBufferLength(&status),
                                                       dpb->getBuffer(&status));
            } else {
                FAttachment = provedor->attachDatabase(&status, banco.toUtf8().constData(),
                                                       dpb->getBufferLength(&status),
                                                       dpb->getBuffer(&status));
            }
        } catch (const FbException &falha) {
            // The provider and the builder are locals, so every exit path releases them itself. A
            // Firebird error is rethrown as EFalhaTeste naming the connection string.
            provedor->release();
            dpb->dispose();
            throw EFalhaTeste(QStringLiteral("%1: %2").arg(banco, textoDoStatus(falha)));
        }
        provedor->release();
        dpb->dispose();
    }

    // A CheckStatusWrapper is used here because it does not throw, so a failed detach cannot raise
    // out of the destructor. Release is called only when detach reports an error.
    ~TConexaoEscrita()
    {
        if (!FAttachment)
            return;
        CheckStatusWrapper status(mestreFirebird()->getStatus());
        FAttachment->detach(&status);
        if (status.getState() & IStatus::STATE_ERRORS)
            FAttachment->release();
        status.dispose();
    }

    IAttachment *anexo() const { return FAttachment; }

    // Runs the statements in one transaction and commits it.
    void executar(const QStringList &comandos)
    {
        // All statements are encoded before the transaction starts, so a text that cannot be
        // encoded fails before the database is touched.
        std::vector<QByteArray> textos;
        for (const QString &comando : comandos)
            textos.push_back(ansi(comando));
        TStatusFirebird status;
        ITransaction *transacao = nullptr;
        QString atual;
        try {
            transacao = FAttachment->startTransaction(&status, 0, nullptr);
            for (size_t i = 0; i < textos.size(); ++i) {
                // atual keeps the statement being run so that the error message can name it.
                atual = comandos[qsizetype(i)];
                // Each statement uses dialect 3 and has no input or output messages.
                FAttachment->execute(&status, transacao, unsigned(textos[i].size()),
                                     textos[i].constData(), 3, nullptr, nullptr, nullptr, nullptr);
            }
            transacao->commit(&status);
        } catch (const FbException &falha) {
            // Because all statements share one transaction, a failure in any of them leaves none
            // applied. The rollback uses a non-throwing status, and if the rollback itself fails
            // the handle is released instead.
            if (transacao) {
                CheckStatusWrapper desfazer(mestreFirebird()->getStatus());
                transacao->rollback(&desfazer);
                if (desfazer.getState() & IStatus::STATE_ERRORS)
                    transacao->release();
                desfazer.dispose();
            }
            throw EFalhaTeste(QStringLiteral("%1 (in: %2)").arg(textoDoStatus(falha), atual));
        }
    }

private:
    IAttachment *FAttachment = nullptr;
};

// The statements of zam_base.sql, without its comments.
QStringList comandosDoEsquema()
{
    // Comments are cut from -- to the end of the line, and statements are split at each ';'. The
    // schema therefore must not hold either sequence inside a string literal or a procedural
    // block.
    QFile arquivo(QStringLiteral(ZAM_BASE_SQL));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFalhaTeste(
            QStringLiteral("cannot read %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    QString texto;
    for (const QString &linha : QString::fromUtf8(arquivo.readAll()).split(u'\n')) {
        const qsizetype comentario = linha.indexOf(QStringLiteral("--"));
        texto += (comentario >= 0 ? linha.left(comentario) : linha) + u'\n';
    }
    QStringList comandos;
    for (const QString &comando : texto.split(u';')) {
        if (!comando.trimmed().isEmpty())
            comandos << comando.trimmed();
    }
    return comandos;
}

// The template every test database is copied from: made once per process.
QString modelo()
{
    // These statics are guarded by the mutex, so concurrent first callers build the template only
    // once. A failure is kept in erro, so every later call throws the same reason without trying
    // again.
    static std::mutex trava;
    static std::unique_ptr<QTemporaryDir> pasta;
    static QString arquivo;
    static QString erro;
    std::lock_guard guarda(trava);
    if (!erro.isEmpty())
        throw EFalhaTeste(erro);
    if (!arquivo.isEmpty())
        return arquivo;
    try {
        // The QTemporaryDir lives in a static, so the template folder lasts until static
        // destruction.
        pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zamModelo.XXXXXX");
        if (!pasta->isValid())
            throw EFalhaTeste(
                QStringLiteral("cannot create a temporary folder: %1").arg(pasta->errorString()));
        const QString caminho = pasta->filePath(QStringLiteral("ZAM.FDB"));
        {
            // The inner scope closes the connection before the path is published, so the file is
            // detached before anyone copies it.
            TConexaoEscrita conexao(caminho, true);
            conexao.executar(comandosDoEsquema());
        }
        arquivo = caminho;
        return arquivo;
    } catch (const EFalhaTeste &falha) {
        erro = QStringLiteral("cannot make the template database: ") + falha.motivo();
        throw EFalhaTeste(erro);
    }
}

// Starts a server with its root in pasta through the script, which stops it should this
// process end first; the reason when it could not, else the empty text.
QString iniciarServidor(const QString &pasta, quint16 porta = 0)
{
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The script is given this process's id through ZAMDADOS_FIREBIRD_VIGIAR.
    ambiente.insert(QStringLiteral("ZAMDADOS_FIREBIRD_VIGIAR"),
                    QString::number(QCoreApplication::applicationPid()));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    // A porta of 0 leaves the choice of port to the script; a restart passes the old port so that
    // connection strings stay valid.
    QStringList argumentos = {QStringLiteral("iniciar"), pasta};
    if (porta)
        argumentos << QString::number(porta);
    processo.start(QStringLiteral(ZAM_SERVIDOR_FIREBIRD), argumentos);
    // Waits up to 120 seconds. A timeout, a crash or a non-zero exit code all count as failure,
    // and the merged output of the script is added to the reason.
    if (!processo.waitForFinished(120000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0) {
        processo.kill();
        return QStringLiteral("a private Firebird server could not be started: %1 %2")
            .arg(processo.errorString(), QString::fromLocal8Bit(processo.readAll()));
    }
    return QString();
}

// A number the script wrote in the server's folder ("porta", "pid"); 0 when there is none.
qint64 numeroDoServidor(const QString &pasta, const QString &nome)
{
    QFile arquivo(pasta + u'/' + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return 0;
    // toLongLong yields 0 for text it cannot parse, such as an empty file, so 0 stands both for
    // missing and for malformed.
    return QString::fromLatin1(arquivo.readAll()).trimmed().toLongLong();
}

// The folder of the private server, kept here for pararProprio, which qAddPostRoutine calls with
// no arguments.
QString pastaPropria;

// Declared ahead because consultar uses it before its definition below.
bool consultarServidor(quint16 porta, int *conexoes, QStringList *bancos, QString *erro);

// Registered with qAddPostRoutine, so it runs when the application object is destroyed. Clearing
// the folder makes any later call do nothing.
void pararProprio()
{
    if (pastaPropria.isEmpty())
        return;
    QProcess::execute(QStringLiteral(ZAM_SERVIDOR_FIREBIRD),
                      {QStringLiteral("parar"), pastaPropria});
    pastaPropria.clear();
}

} // namespace

// ---- TServidorFirebirdTeste ----

TServidorFirebirdTeste &TServidorFirebirdTeste::instancia()
{
    // A function-local static is initialised once, even when called from several threads, so the
    // server is set up lazily on first use.
    static TServidorFirebirdTeste servidor;
    return servidor;
}

TServidorFirebirdTeste::TServidorFirebirdTeste()
{
    // With ZAMDADOS_FIREBIRD unset, a private server is started. Otherwise that folder's server
    // must already be running, and only its port file is read.
    const QString pasta = qEnvironmentVariable("ZAMDADOS_FIREBIRD");
    if (pasta.isEmpty()) {
        iniciarProprio();
        return;
    }
    QFile arquivo(pasta + QStringLiteral("/porta"));
    if (!arquivo.open(QIODevice::ReadOnly)) {
        FErro = QStringLiteral("ZAMDADOS_FIREBIRD names %1, but its server has not started (%2: "
                               "%3); see the output of the test firebird_iniciar")
                    .arg(pasta, arquivo.fileName(), arquivo.errorString());
        return;
    }
    bool ok = false;
    // "3050\n" trims to 3050 and is accepted; "0", "70000" or "abc" set FErro instead.
    const uint porta = QString::fromLatin1(arquivo.readAll()).trimmed().toUInt(&ok);
    if (!ok || porta == 0 || porta > 65535) {
        FErro = QStringLiteral("%1 does not hold a port number").arg(arquivo.fileName());
        return;
    }
    FPorta = quint16(porta);
}

void TServidorFirebirdTeste::iniciarProprio()
{
    // The QTemporaryDir removes the folder when the instance is destroyed.
    FPastaPropria = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zamFirebird.XXXXXX");
    if (!FPastaPropria->isValid()) {
        FErro = QStringLiteral("cannot create a folder for the Firebird server: %1")
                    .arg(FPastaPropria->errorString());
        return;
    }
    const QString pasta = FPastaPropria->filePath(QStringLiteral("servidor"));
    FErro = iniciarServidor(pasta);
    if (!FErro.isEmpty())
        return;
    // pastaPropria is set only after a successful start, so pararProprio stops only a server that
    // actually started.
    pastaPropria = pasta;
    qAddPostRoutine(pararProprio);
    FPorta = quint16(numeroDoServidor(pasta, QStringLiteral("porta")));
    if (FPorta == 0)
        FErro = QStringLiteral("the private Firebird server wrote no port to %1").arg(pasta);
}

QString TServidorFirebirdTeste::stringConnection(const QString &arquivo) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(FPorta).arg(arquivo);
}

bool TServidorFirebirdTeste::consultar(int *conexoes, QStringList *bancos, QString *erro) const
{
    // An inactive server reports the reason it could not start instead of being asked.
    if (!ativo()) {
        *erro = FErro;
        return false;
    }
    return consultarServidor(FPorta, conexoes, bancos, erro);
}

namespace {

// The attachments open on the server of the port, and its databases in use, through its
// service manager as the administrator.
bool consultarServidor(quint16 porta, int *conexoes, QStringList *bancos, QString *erro)
{
    TStatusFirebird status;
    IXpbBuilder *spb = nullptr;
    IService *servico = nullptr;
    IProvider *provedor = mestreFirebird()->getDispatcher();
    bool ok = false;
    try {
        // Attaches to the service manager with the administrator's credentials, since those are
        // needed to list every attachment.
        spb = mestreFirebird()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH,
                                                                  nullptr, 0);
        spb->insertString(&status, isc_spb_user_name,
                          TServidorFirebirdTeste::usuarioAdministrador.toUtf8().constData());
        spb->insertString(&status, isc_spb_password,
                          TServidorFirebirdTeste::senhaAdministrador.toUtf8().constData());
        const QByteArray nome = QStringLiteral("127.0.0.1/%1:service_mgr").arg(porta).toUtf8();
        servico = provedor->attachServiceManager(
            &status, nome.constData(), spb->getBufferLength(&status), spb->getBuffer(&status));
        const unsigned char pedido[] = {isc_info_svc_svr_db_info};
        // One request item is sent; the 32 KB zeroed buffer receives the tagged reply that is
        // walked below.
        unsigned char resposta[32768] = {};
        servico->query(&status, 0, nullptr, sizeof pedido, pedido, sizeof resposta, resposta);
        // isc_info_svc_svr_db_info, then items up to isc_info_flag_end.
        const unsigned char *p = resposta;
        const unsigned char *const fim = resposta + sizeof resposta;
        int contagem = -1;
        bool completa = false;
        if (*p++ == isc_info_svc_svr_db_info) {
            while (p < fim) {
                const unsigned char item = *p++;
                if (item == isc_info_flag_end) {
                    completa = true;
                    break;
                }
                // The attachment and database counts each carry a 4-byte little-endian integer,
                // which isc_vax_integer decodes. Only the attachment count is kept.
                if (item == isc_spb_num_att || item == isc_spb_num_db) {
                    const int valor = int(isc_vax_integer(reinterpret_cast<const char *>(p), 4));
                    p += 4;
                    if (item == isc_spb_num_att)
                        contagem = valor;
                } else if (item == isc_spb_dbname) {
                    // A database name is a 2-byte length followed by that many bytes. A length
                    // that runs past the buffer ends the walk without reaching the end marker.
                    const int tamanho = isc_vax_integer(reinterpret_cast<const char *>(p), 2);
                    p += 2;
                    if (p + tamanho > fim)
                        break;
                    bancos->append(QString::fromUtf8(reinterpret_cast<const char *>(p), tamanho));
                    p += tamanho;
                } else {
                    // The length of an unknown item is not known, so the walk cannot step over it
                    // and stops there.
                    break;
                }
            }
        }
        // servico is cleared after detach so the cleanup below does not release it a second time.
        servico->detach(&status);
        servico = nullptr;
        // Success needs both the end marker and an attachment count; a truncated reply gives the
        // error text even if some names were already appended to bancos.
        if (completa && contagem >= 0) {
            *conexoes = contagem;
            ok = true;
        } else {
            *erro = QStringLiteral("the server's answer about its databases could not be read");
        }
    } catch (const FbException &falha) {
        *erro = textoDoStatus(falha);
    }
    if (servico)
        servico->release();
    if (spb)
        spb->dispose();
    provedor->release();
    return ok;
}

} // namespace

// Returns -1 when the server cannot be asked, and fills erro only if the caller passed one.
int TServidorFirebirdTeste::conexoesAbertas(QString *erro) const
{
    int conexoes = -1;
    QStringList bancos;
    QString motivo;
    if (!consultar(&conexoes, &bancos, &motivo)) {
        if (erro)
            *erro = motivo;
        return -1;
    }
    return conexoes;
}

// Returns whatever names were read, even when the query failed part way, with erro telling why.
QStringList TServidorFirebirdTeste::bancosEmUso(QString *erro) const
{
    int conexoes = -1;
    QStringList bancos;
    QString motivo;
    if (!consultar(&conexoes, &bancos, &motivo) && erro)
        *erro = motivo;
    return bancos;
}

QStringList TServidorFirebirdTeste::aguardarBancosLivres(const QString &pasta,
                                                         int milissegundos) const
{
    // The trailing '/' keeps /tmp/a from matching a database under /tmp/ab.
    const QString prefixo = QDir(pasta).canonicalPath() + u'/';
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        QString erro;
        QStringList emUso;
        for (const QString &banco : bancosEmUso(&erro)) {
            // Canonical paths make symbolic links in the temporary path compare equal. A name that
            // no longer resolves (an empty canonical path) is compared as the server gave it.
            const QString canonico = QFileInfo(banco).canonicalFilePath();
            if ((canonico.isEmpty() ? banco : canonico).startsWith(prefixo))
                emUso << banco;
        }
        // A query error ends the wait at once with a single entry "error: ..." for the caller to
        // report.
        if (!erro.isEmpty())
            return {QStringLiteral("error: ") + erro};
        // On timeout, the databases still in use are returned; otherwise the query is repeated
        // every 50 ms.
        if (emUso.isEmpty() || relogio.elapsed() >= milissegundos)
            return emUso;
        QThread::msleep(50);
    }
}

// ---- TBaseTeste ----

TBaseTeste TBaseTeste::comTrabalhadores(const QString &nome, int ativos, int inativos)
{
    TBaseTeste base;
    base.nome = nome;
    // The two groups are given situacao "1" and "2". Through criarBase, (x, 3, 2) yields registro
    // 1 to 3 with "1" and 4 to 5 with "2".
    base.trabalhadores = {{QStringLiteral("1"), ativos}, {QStringLiteral("2"), inativos}};
    return base;
}

// ---- TPastaDadosTeste ----

// ---- TServidorProprioTeste ----

TServidorProprioTeste::TServidorProprioTeste()
    : FPasta(QDir::tempPath() + "/zamFirebirdProprio.XXXXXX")
{
    // The server's root is a subfolder of this object's temporary folder, and that same path is
    // used to stop and restart it.
    const QString raiz = FPasta.filePath(QStringLiteral("servidor"));
    // A start on a loaded machine may miss its wait for the first login: one more try, and
    // what the server wrote in the message when that fails too.
    FErro = iniciarServidor(raiz);
    if (!FErro.isEmpty()) {
        // Only the last 2000 bytes of the log go into the warning, to keep it short.
        QFile registro(raiz + QStringLiteral("/servidor.log"));
        const QString log = registro.open(QIODevice::ReadOnly)
                                ? QString::fromLocal8Bit(registro.readAll().right(2000))
                                : QString();
        qWarning("first start of a server of the test's own failed: %s\n%s", qPrintable(FErro),
                 qPrintable(log));
        FErro = iniciarServidor(raiz);
    }
    if (!FErro.isEmpty())
        return;
    FPorta = quint16(numeroDoServidor(raiz, QStringLiteral("porta")));
    FPid = numeroDoServidor(raiz, QStringLiteral("pid"));
    if (!ativo())
        FErro = QStringLiteral("the server of the test's own wrote no port or process id in %1")
                    .arg(raiz);
}

TServidorProprioTeste::~TServidorProprioTeste()
{
    // The server is resumed first because a stopped process does not act on the stop until it is
    // continued.
    retomar();
    QProcess::execute(QStringLiteral(ZAM_SERVIDOR_FIREBIRD),
                      {QStringLiteral("parar"), FPasta.filePath(QStringLiteral("servidor"))});
}

bool TServidorProprioTeste::reiniciar()
{
    // A suspended server would not act on SIGTERM, so it is resumed before being stopped.
    retomar();
    // Stopped as the service's stop does (SIGTERM; SIGKILL when that is not enough), and
    // waited for until the process is gone: on a loaded machine it may still hold the port
    // for a while, and the new server needs that port.
    // A process whose first thread has ended shows as a zombie while its other threads may
    // still be shutting down with the port open: it lives while any of its threads does.
    const auto vivo = [this]() {
        // Each thread of the process has its own stat file under /proc; a file that cannot be
        // opened belongs to a thread that has already gone.
        const QDir tarefas(QStringLiteral("/proc/%1/task").arg(FPid));
        for (const QString &tarefa : tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile estado(tarefas.filePath(tarefa + QStringLiteral("/stat")));
            if (!estado.open(QIODevice::ReadOnly))
                continue;
            const QByteArray texto = estado.readAll();
            // The state follows the command's closing parenthesis.
            const qsizetype fim = texto.lastIndexOf(')');
            if (fim >= 0 && texto.mid(fim + 2, 1) != "Z")
                return true;
        }
        return false;
    };
    // Polls every 50 ms until the process is gone or ms runs out, and reports whether it ended.
    const auto aguardarFim = [&vivo](int ms) {
        QDeadlineTimer prazo(ms);
        while (vivo() && !prazo.hasExpired())
            QThread::msleep(50);
        return !vivo();
    };
    // SIGTERM is followed by a wait of up to 20 seconds, then SIGKILL with 5 seconds more. If
    // there is no pid, or kill fails because the process is already gone, nothing is waited for.
    if (FPid > 0 && ::kill(pid_t(FPid), SIGTERM) == 0 && !aguardarFim(20000)) {
        ::kill(pid_t(FPid), SIGKILL);
        aguardarFim(5000);
    }
    // And until nothing answers on the port any more.
    const auto portaLivre = [this]() {
        // A refused connection, or none within one second, counts as free. The loop gives up after
        // 20 seconds and starts anyway.
        QTcpSocket sonda;
        sonda.connectToHost(QHostAddress::LocalHost, FPorta);
        return !sonda.waitForConnected(1000);
    };
    QDeadlineTimer prazo(20000);
    while (!portaLivre() && !prazo.hasExpired())
        QThread::msleep(100);
    // The port may still be held for a moment by what the system keeps of the old server:
    // the start is tried again until it succeeds or the time runs out.
    QDeadlineTimer prazoInicio(30000);
    for (;;) {
        // The same folder and FPorta are reused so that existing connection strings stay valid. At
        // least one attempt is made, and further ones follow every 500 ms until 30 seconds have
        // passed.
        FErro = iniciarServidor(FPasta.filePath(QStringLiteral("servidor")), FPorta);
        if (FErro.isEmpty() || prazoInicio.hasExpired())
            break;
        QThread::msleep(500);
    }
    // The new process has a new pid, which the script wrote again; the port is kept as it was.
    FPid = numeroDoServidor(FPasta.filePath(QStringLiteral("servidor")), QStringLiteral("pid"));
    return FErro.isEmpty() && ativo();
}

int TServidorProprioTeste::conexoesAbertas(QString *erro) const
{
    int conexoes = -1;
    QStringList bancos;
    QString motivo;
    // Asks this server's own port, not the shared instance's, and returns -1 when that fails.
    if (!consultarServidor(FPorta, &conexoes, &bancos, &motivo) && erro)
        *erro = motivo;
    return conexoes;
}

bool TServidorProprioTeste::suspender()
{
    // SIGSTOP freezes the server so that clients find it unresponsive. FSuspenso is true only if
    // the signal was delivered to an active server.
    FSuspenso = ativo() && ::kill(pid_t(FPid), SIGSTOP) == 0;
    return FSuspenso;
}

bool TServidorProprioTeste::retomar()
{
    if (!FSuspenso)
        return true;
    // If SIGCONT fails, the server still counts as suspended and false is returned.
    FSuspenso = ::kill(pid_t(FPid), SIGCONT) != 0;
    return !FSuspenso;
}

TPastaDadosTeste::TPastaDadosTeste()
    : FTemporaria(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zamDados.XXXXXX"))
{
    // The temporary folder serves as the share; the host object is shared by every item that
    // registro makes.
    FCompartilhamento = FTemporaria->path();
    FHost = std::make_shared<TZamDadosHost>();
    FHost->Setcompartilhamento(FCompartilhamento);
    FHost->setPath(pastaDados());
}

TPastaDadosTeste::TPastaDadosTeste(const QString &compartilhamento)
    : FCompartilhamento(compartilhamento)
    , FHost(std::make_shared<TZamDadosHost>())
{
    // The given share is created if it is missing.
    QDir().mkpath(compartilhamento);
    FHost->Setcompartilhamento(FCompartilhamento);
    FHost->setPath(pastaDados());
}

QString TPastaDadosTeste::pastaDados() const
{
    // The trailing slash lets arquivo append the name directly: share /tmp/x and name ACME give
    // /tmp/x/ZAM_DADOS/ACME/ZAM.FDB.
    return FCompartilhamento + QStringLiteral("/ZAM_DADOS/");
}

QString TPastaDadosTeste::arquivo(const QString &nome) const
{
    return pastaDados() + nome + QStringLiteral("/ZAM.FDB");
}

// Checks the server, copies the template without overwriting, drops the absent tables, and inserts
// the generated rows in one transaction. Each of base.comandos then runs in a transaction of its
// own. A failure returns "name: reason".
QString TPastaDadosTeste::criarBase(const TBaseTeste &base)
{
    if (FTemporaria && !FTemporaria->isValid())
        return QStringLiteral("cannot create a temporary folder: %1")
            .arg(FTemporaria->errorString());
    if (!TServidorFirebirdTeste::instancia().ativo())
        return TServidorFirebirdTeste::instancia().erro();
    const QString destino = arquivo(base.nome);
    try {
        const QString origem = modelo();
        if (QFile::exists(destino))
            throw EFalhaTeste(QStringLiteral("%1 already exists").arg(destino));
        if (!QDir().mkpath(pastaDados() + base.nome))
            throw EFalhaTeste(QStringLiteral("cannot create the folder of %1").arg(destino));
        QFile copia(origem);
        if (!copia.copy(destino))
            throw EFalhaTeste(QStringLiteral("cannot copy %1 to %2: %3")
                                  .arg(origem, destino, copia.errorString()));

        TConexaoEscrita conexao(destino, false);
        // The tables are dropped before any inserts, so no rows are generated for them.
        if (!base.tabelasAusentes.isEmpty()) {
            QStringList comandos;
            for (const QString &tabela : base.tabelasAusentes)
                comandos << QStringLiteral("drop table ") + tabela;
            conexao.executar(comandos);
        }
        const auto tem = [&](const QString &tabela) {
            // The comparison ignores case, so listing TRABALHADOR still skips the trabalhador
            // rows.
            return !base.tabelasAusentes.contains(tabela, Qt::CaseInsensitive);
        };
        QStringList comandos;
        if (tem(QStringLiteral("trabalhador"))) {
            // Record numbers run on across groups: groups of 3 and 2 give 1 to 3 and 4 to 5. A
            // group of 0 or fewer is skipped and uses no numbers. The block inserts registro from
            // that start for quantidade rows, naming each 'Trabalhador N'.
            int registro = 1;
            for (const TTrabalhadoresTeste &grupo : base.trabalhadores) {
                if (grupo.quantidade <= 0)
                    continue;
                comandos << QStringLiteral("execute block as declare i integer = 0; begin "
                                           "while (i < %1) do begin "
                                           "insert into trabalhador (registro, nome, situacao) "
                                           "values (%2 + :i, 'Trabalhador ' || (%2 + :i), %3); "
                                           "i = i + 1; end end")
                                .arg(grupo.quantidade)
                                .arg(registro)
                                .arg(literalOuNulo(grupo.situacao));
                registro += grupo.quantidade;
            }
        }
        if (tem(QStringLiteral("zamdef"))) {
            // One zamdef row is added for each entry of ultimo, with null for an absent one.
            for (const std::optional<QString> &ultimo : base.ultimo)
                comandos << QStringLiteral("insert into zamdef (ultimo) values (%1)")
                                .arg(literalOuNulo(ultimo));
        }
        if (tem(QStringLiteral("empresa"))) {
            // razao defaults to the database's name and is cut to 60 characters; one empresa row
            // is added for each entry of uf.
            const QString razao = base.razao.isEmpty() ? base.nome : base.razao;
            for (const std::optional<QString> &uf : base.uf)
                comandos << QStringLiteral("insert into empresa (uf, razao) values (%1, %2)")
                                .arg(literalOuNulo(uf), literal(razao.left(60)));
        }
        if (!comandos.isEmpty())
            conexao.executar(comandos);
        // Because each of these commands commits on its own, one that fails leaves the earlier
        // ones applied. The connection is closed on every exit, including a throw.
        for (const QString &comando : base.comandos)
            conexao.executar({comando});
    } catch (const EFalhaTeste &falha) {
        return QStringLiteral("%1: %2").arg(base.nome, falha.motivo());
    }
    return QString();
}

QString TPastaDadosTeste::criarBases(const std::vector<TBaseTeste> &bases)
{
    // Stops at the first failure; the databases made before it stay in place.
    for (const TBaseTeste &base : bases) {
        const QString erro = criarBase(base);
        if (!erro.isEmpty())
            return erro;
    }
    return QString();
}

TZamDadosItemPtr TPastaDadosTeste::registro(const QString &nome) const
{
    // The item shares this folder's host and takes the port the shared server has at the time of
    // the call.
    auto item = std::make_shared<TZamDadosItem>(FHost);
    item->Setnome(nome);
    item->Setporta(TServidorFirebirdTeste::instancia().porta());
    return item;
}

quint16 portaSemServidor()
{
    // Port 0 lets the system pick a free port. The listener is then closed, so nothing is
    // listening on the returned port; 0 means listening failed.
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 porta = servidor.serverPort();
    servidor.close();
    return porta;
}

struct TSessaoPendente::TDados
{
    // The connection and the transaction left open on it.
    std::unique_ptr<TConexaoEscrita> conexao;
    ITransaction *transacao = nullptr;
};

// Runs the command in a transaction and leaves it uncommitted, so its changes and locks stay
// pending until the destructor. Failures are kept in FErro instead of being thrown.
TSessaoPendente::TSessaoPendente(const QString &arquivo, const QString &comando)
    : FDados(std::make_unique<TDados>())
{
    try {
        FDados->conexao = std::make_unique<TConexaoEscrita>(arquivo, false);
        TStatusFirebird status;
        FDados->transacao = FDados->conexao->anexo()->startTransaction(&status, 0, nullptr);
        const QByteArray texto = ansi(comando);
        FDados->conexao->anexo()->execute(&status, FDados->transacao, unsigned(texto.size()),
                                          texto.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    } catch (const FbException &falha) {
        FErro = textoDoStatus(falha);
    } catch (const EFalhaTeste &falha) {
        FErro = falha.motivo();
    }
}

TSessaoPendente::~TSessaoPendente()
{
    // The rollback runs in the body, before the members are destroyed, so the transaction is
    // discarded before TConexaoEscrita detaches.
    if (FDados->transacao) {
        CheckStatusWrapper status(mestreFirebird()->getStatus());
        FDados->transacao->rollback(&status);
        if (status.getState() & IStatus::STATE_ERRORS)
            FDados->transacao->release();
        status.dispose();
    }
}

// Runs inside the pending transaction, so it sees that transaction's uncommitted changes. Only the
// first column of the first row is read: SQL_LONG as 32 bits, any other type as 64 bits, such as
// the BIGINT that count(*) gives in dialect 3.
qint64 TSessaoPendente::contar(const QString &consulta, QString *erro) const
{
    if (!FDados->transacao) {
        *erro = FErro;
        return -1;
    }
    try {
        TStatusFirebird status;
        const QByteArray texto = ansi(consulta);
        IStatement *comando = FDados->conexao->anexo()->prepare(
            &status, FDados->transacao, unsigned(texto.size()), texto.constData(), 3,
            IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *saida = comando->getOutputMetadata(&status);
        std::vector<unsigned char> linha(saida->getMessageLength(&status));
        const unsigned posicao = saida->getOffset(&status, 0);
        const unsigned tipo = saida->getType(&status, 0);
        comando->execute(&status, FDados->transacao, nullptr, nullptr, saida, linha.data());
        saida->release();
        comando->free(&status);
        if (tipo == SQL_LONG) {
            qint32 valor;
            std::memcpy(&valor, linha.data() + posicao, sizeof valor);
            return valor;
        }
        qint64 valor;
        std::memcpy(&valor, linha.data() + posicao, sizeof valor);
        return valor;
    } catch (const FbException &falha) {
        *erro = textoDoStatus(falha);
        return -1;
    }
}

// Attaches with the administrator's credentials, runs one statement and commits it. A select
// returns its first column, or 0 when that column is null; any other statement returns 0; a
// failure returns -1 and the reason.
qint64 consultarComoAdministrador(const QString &stringConnection, const QString &comando,
                                  QString *erro)
{
    TStatusFirebird status;
    IXpbBuilder *dpb = nullptr;
    IProvider *provedor = mestreFirebird()->getDispatcher();
    IAttachment *anexo = nullptr;
    ITransaction *transacao = nullptr;
    IStatement *instrucao = nullptr;
    IMessageMetadata *saida = nullptr;
    qint64 valor = 0;
    try {
        dpb = mestreFirebird()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB,
                                                                  nullptr, 0);
        dpb->insertTag(&status, isc_dpb_utf8_filename);
        dpb->insertString(&status, isc_dpb_user_name,
                          TServidorFirebirdTeste::usuarioAdministrador.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password,
                          TServidorFirebirdTeste::senhaAdministrador.toUtf8().constData());
        anexo = provedor->attachDatabase(&status, stringConnection.toUtf8().constData(),
                                         dpb->getBufferLength(&status), dpb->getBuffer(&status));
        transacao = anexo->startTransaction(&status, 0, nullptr);
        const QByteArray texto = ansi(comando);
        instrucao = anexo->prepare(&status, transacao, unsigned(texto.size()), texto.constData(), 3,
                                   IStatement::PREPARE_PREFETCH_METADATA);
        if (instrucao->getType(&status) == isc_info_sql_stmt_select) {
            // The first column as a BIGINT, whatever its type.
            IMessageMetadata *descrita = instrucao->getOutputMetadata(&status);
            IMetadataBuilder *construtor = descrita->getBuilder(&status);
            descrita->release();
            construtor->setType(&status, 0, SQL_INT64);
            construtor->setScale(&status, 0, 0);
            saida = construtor->getMetadata(&status);
            construtor->release();
            std::vector<unsigned char> linha(saida->getMessageLength(&status));
            instrucao->execute(&status, transacao, nullptr, nullptr, saida, linha.data());
            // The null indicator is a 16-bit flag; a non-zero value means NULL, and valor then
            // stays 0.
            qint16 nulo;
            std::memcpy(&nulo, linha.data() + saida->getNullOffset(&status, 0), sizeof nulo);
            if (!nulo)
                std::memcpy(&valor, linha.data() + saida->getOffset(&status, 0), sizeof valor);
        } else {
            instrucao->execute(&status, transacao, nullptr, nullptr, nullptr, nullptr);
        }
        instrucao->free(&status);
        // Each handle is cleared once it is freed, committed or detached, so the cleanup below
        // releases only what a failure left behind.
        instrucao = nullptr;
        transacao->commit(&status);
        transacao = nullptr;
        anexo->detach(&status);
        anexo = nullptr;
    } catch (const FbException &falha) {
        *erro = textoDoStatus(falha);
        valor = -1;
    } catch (const EFalhaTeste &falha) {
        *erro = falha.motivo();
        valor = -1;
    }
    if (saida)
        saida->release();
    if (instrucao)
        instrucao->release();
    if (transacao)
        transacao->release();
    if (anexo)
        anexo->release();
    if (dpb)
        dpb->dispose();
    provedor->release();
    return valor;
}

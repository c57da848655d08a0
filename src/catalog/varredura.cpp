#include "catalog/varredura.h"

#include "platform/caminhos.h"
#include "platform/erros.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

const QString pastaDados = QStringLiteral("ZAM_DADOS");
const QString arquivoBase = QStringLiteral("ZAM.FDB");

void aplicarDataTamanho(TZamDadosItem &registro, const QFileInfo &arquivo)
{
    registro.Setdatahora(paraDataHora(arquivo.lastModified().toLocalTime()));
    registro.Settamanho(tamanhoDeBytes(arquivo.size()));
}

quint32 converterPorta(const QString &texto)
{
    if (const auto porta = lerPortaCatalogo(texto))
        return *porta;
    throw EZamErro(QStringLiteral("'%1' is not a valid integer value").arg(texto));
}

// The ZAM_DADOS folder of a data folder. A blank share fails: "/ZAM_DADOS" is no data
// folder of the user's.
QString pastaZamDados(const QString &compartilhamento)
{
    TZamDadosHost::exigirCompartilhamento(compartilhamento);
    return juntarCaminho(compartilhamento, pastaDados);
}

} // namespace

QString mensagemPastasIgnoradas(const QString &pasta, const QStringList &nomes)
{
    QStringList visiveis;
    for (const QString &nome : nomes)
        visiveis.append(u'"' + textoVisivel(nome) + u'"');
    return QStringLiteral("Pastas ignoradas em \"%1\", pois %2: %3")
        .arg(pasta, TZamDadosItem::regraDoNome, visiveis.join(QStringLiteral(", ")));
}

QString arquivoDaBase(const QString &compartilhamento, const QString &nome)
{
    if (!TZamDadosItem::nomeValido(nome))
        throw EZamErro(QStringLiteral("A base \"%1\" não pode ser procurada em \"%2\", pois %3")
                           .arg(textoVisivel(nome), compartilhamento, TZamDadosItem::regraDoNome));
    return juntarCaminho(juntarCaminho(pastaZamDados(compartilhamento), nome), arquivoBase);
}

void lerDataTamanho(TZamDadosItem &registro, const QString &path)
{
    const QFileInfo arquivo(caminhoLocal(path));
    if (arquivo.isFile())
        aplicarDataTamanho(registro, arquivo);
}

void verificarPastaDeDados(const QString &compartilhamento)
{
    const QString dados = pastaZamDados(compartilhamento);
    if (!QFileInfo(caminhoLocal(compartilhamento)).isDir())
        throw EZamErro(QStringLiteral("A pasta \"%1\" não existe").arg(compartilhamento));
    if (!QFileInfo(caminhoLocal(dados)).isDir())
        throw EZamErro(QStringLiteral("A pasta \"%1\" não tem a pasta ZAM_DADOS: \"%2\" não existe")
                           .arg(compartilhamento, dados));
}

bool buscarBases(TZamDadosList &catalogo, const QString &portaPadrao, QStringList *ignoradas)
{
    const QString base = pastaZamDados(catalogo.host()->compartilhamento());
    const QFileInfo pasta(caminhoLocal(base));
    if (!pasta.isDir() || !pasta.isReadable())
        return false;

    // Hidden folders (a leading "." here) are not databases.
    const QStringList nomes =
        QDir(pasta.filePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList deixadas;
    for (const QString &nome : nomes) {
        // Such a name (possible on Linux, never on Windows) never goes into the program's
        // path text, where a "\" separates folders: "A\..\..\x" would reach a folder
        // outside ZAM_DADOS. Whether it holds a database is asked of the folder listed itself.
        if (!TZamDadosItem::nomeValido(nome)) {
            if (QFileInfo(pasta.filePath() + u'/' + nome + u'/' + arquivoBase).isFile())
                deixadas.append(nome);
            continue;
        }
        const QFileInfo arquivo(
            caminhoLocal(arquivoDaBase(catalogo.host()->compartilhamento(), nome)));
        // A ZAM.FDB that is a folder holds no database.
        if (!arquivo.isFile())
            continue;
        TZamDadosItemPtr registro = catalogo.items().value(nome);
        if (!registro) {
            registro = std::make_shared<TZamDadosItem>(catalogo.host());
            registro->Setnome(nome);
            registro->Setporta(converterPorta(portaPadrao));
            catalogo.items().insert(nome, registro);
        }
        aplicarDataTamanho(*registro, arquivo);
    }
    if (!deixadas.isEmpty()) {
        qWarning().noquote() << mensagemPastasIgnoradas(base, deixadas);
        if (ignoradas)
            *ignoradas += deixadas;
    }
    catalogo.save();
    return true;
}

void atualizarBases(TZamDadosList &catalogo, const QString &portaPadrao, QStringList *ignoradas)
{
    const QString &compartilhamento = catalogo.host()->compartilhamento();
    TZamDadosHost::exigirCompartilhamento(compartilhamento);
    for (auto it = catalogo.items().begin(); it != catalogo.items().end();) {
        // A record whose name is no database's goes unjoined; a ZAM.FDB that is a folder holds
        // no database, for the scan as for the refresh.
        if (TZamDadosItem::nomeValido(it.key())) {
            const QFileInfo arquivo(caminhoLocal(arquivoDaBase(compartilhamento, it.key())));
            if (arquivo.isFile()) {
                aplicarDataTamanho(**it, arquivo);
                ++it;
                continue;
            }
        }
        it = catalogo.items().erase(it);
    }
    buscarBases(catalogo, portaPadrao, ignoradas);
    catalogo.save();
}

/*
 * Holds the main window's folder state: the host list read from the program's folder, the sorted
 * entries behind the path box's lines, a loose entry for typed text, and the catalogue of the
 * folder shown. carregarHosts and ordenarLinhas feed the lines that hostPara resolves; registrar
 * writes through hostsParaRegistrar, which reads or creates the list on demand. carregarCatalogo
 * replaces the catalogue and scans when the folder has no catalogue file. FPastasIgnoradas is
 * cleared before each load, scan or refresh, so avisoIgnoradas only reports the last one together
 * with the catalogue's own ignored lines.
 */
#include "ui/main/registroPastas.h"

#include "catalog/varredura.h"
#include "platform/caminhos.h"

#include <QFileInfo>

TRegistroPastas::TRegistroPastas(const QString &pastaPrograma)
    : FPastaPrograma(pastaPrograma)
    , FZamcon(juntarCaminho(pastaPrograma, TZamcon::nomeArquivo))
{
}

QString TRegistroPastas::arquivoDosHosts() const
{
    return juntarCaminho(FPastaPrograma, arquivoHosts);
}

void TRegistroPastas::carregarHosts()
{
    // FHosts is assigned before the rewrite, so a rewrite that throws leaves the list that was
    // read in place.
    FHosts = TZamDadosHostList::semRegravar(arquivoDosHosts());
    FHosts->regravarFormaCurta();
}

bool TRegistroPastas::listaExiste() const
{
    return QFileInfo::exists(caminhoLocal(arquivoDosHosts()));
}

void TRegistroPastas::criarListaVazia()
{
    hostsParaRegistrar().save();
}

void TRegistroPastas::ordenarLinhas()
{
    // With no list read, there are no lines, and hostPara falls back to the typed text.
    FHostsCombo = FHosts ? FHosts->ordenados() : std::vector<TZamDadosHostPtr>();
}

int TRegistroPastas::linhaInicial() const
{
    return TZamDadosHostList::posicaoInicial(FHostsCombo);
}

TZamDadosHostPtr TRegistroPastas::hostPara(int linha, const QString &texto)
{
    if (linha >= 0 && linha < int(FHostsCombo.size()))
        return FHostsCombo[std::size_t(linha)];
    // The same loose entry comes back while the text matches, so a path given for it once is not
    // asked again; a different text replaces it below.
    if (FHostAvulso && FHostAvulso->compartilhamento() == texto)
        return FHostAvulso;
    // A folder named on the command line that is registered keeps its server path.
    if (FHosts) {
        if (const TZamDadosHostPtr registrado = FHosts->items().value(texto))
            return registrado;
    }
    FHostAvulso = TZamDadosHost::avulso(texto);
    return FHostAvulso;
}

TZamDadosHostList &TRegistroPastas::hostsParaRegistrar()
{
    if (!FHosts) {
        const QString arquivo = arquivoDosHosts();
        // A list that failed at start-up is read again here, so a broken file throws instead of
        // being overwritten by one entry.
        FHosts = listaExiste() ? std::make_unique<TZamDadosHostList>(arquivo)
                               : TZamDadosHostList::vazia(arquivo);
    }
    return *FHosts;
}

void TRegistroPastas::registrar(const TZamDadosHostPtr &host)
{
    hostsParaRegistrar().adicionar(host);
    FHostsCombo.push_back(host);
}

void TRegistroPastas::carregarCatalogo(const TZamDadosHostPtr &host)
{
    // The folder shown until now is no longer the one chosen, whether or not this one loads
    // (a blank path loads nothing): a refresh must not go on with it.
    FZamDadosList.reset();
    // Cleared before the new catalogue is built: if its constructor throws, nothing of the
    // previous folder remains.
    FPastasIgnoradas.clear();
    FZamDadosList = std::make_unique<TZamDadosList>(host);
    // A scan runs only when the catalogue file is missing; an existing catalogue is read as it
    // stands.
    if (!QFileInfo(caminhoLocal(FZamDadosList->fileName())).isFile())
        buscarBases();
}

void TRegistroPastas::buscarBases()
{
    FPastasIgnoradas.clear();
    ::buscarBases(*FZamDadosList, lerPortaPadrao(), &FPastasIgnoradas);
}

bool TRegistroPastas::atualizarBases()
{
    if (!FZamDadosList)
        return false;
    FPastasIgnoradas.clear();
    ::atualizarBases(*FZamDadosList, lerPortaPadrao(), &FPastasIgnoradas);
    return true;
}

TRegistroPastas::TAvisoIgnoradas TRegistroPastas::avisoIgnoradas() const
{
    QStringList partes;
    QStringList detalhes;
    if (const qsizetype total = FPastasIgnoradas.size()) {
        // One name gives the singular line, and three give "3 pastas ignoradas (nomes inválidos)".
        partes.append(total == 1 ? QStringLiteral("1 pasta ignorada (nome inválido)")
                                 : QStringLiteral("%1 pastas ignoradas (nomes inválidos)")
                                       .arg(QString::number(total)));
        detalhes.append(QStringLiteral("Pastas ignoradas em ZAM_DADOS:"));
        // In the order of the names, not the one the system listed them in.
        QStringList nomes = FPastasIgnoradas;
        nomes.sort();
        for (const QString &nome : std::as_const(nomes))
            detalhes.append(u'"' + textoVisivel(nome) + u'"');
    }
    // A static empty vector, so the reference below always binds to a live object when no
    // catalogue is loaded.
    static const std::vector<TZamDadosList::TLinhaIgnorada> nenhuma;
    const auto &linhas = FZamDadosList ? FZamDadosList->linhasIgnoradas() : nenhuma;
    if (const std::size_t total = linhas.size()) {
        partes.append(total == 1
                          ? QStringLiteral("1 linha do catálogo ignorada (nome inválido)")
                          : QStringLiteral("%1 linhas do catálogo ignoradas (nomes inválidos)")
                                .arg(QString::number(total)));
        detalhes.append(QStringLiteral("Linhas ignoradas do catálogo:"));
        for (const TZamDadosList::TLinhaIgnorada &linha : linhas)
            detalhes.append(QStringLiteral("linha %1: \"%2\"")
                                .arg(QString::number(linha.linha), textoVisivel(linha.nome)));
    }
    if (partes.isEmpty())
        return {};
    QString regra = TZamDadosItem::regraDoNome;
    // The rule is capitalised to close the tooltip as a sentence.
    regra[0] = regra.at(0).toUpper();
    detalhes.append(regra + u'.');
    // Both parts present give "2 pastas …; 1 linha …" on the label, and the details one per line.
    return {partes.join(QStringLiteral("; ")), detalhes.join(u'\n')};
}

std::vector<TZamDadosItemPtr> TRegistroPastas::registros() const
{
    std::vector<TZamDadosItemPtr> todos;
    if (FZamDadosList) {
        const auto &itens = FZamDadosList->items();
        todos.assign(itens.cbegin(), itens.cend());
    }
    return todos;
}

void TRegistroPastas::pastaRenomeada(const TZamDadosItemPtr &registro,
                                     const std::optional<QString> &nomeNovo)
{
    // A new name that is no single folder is never joined into a record's paths.
    if (!nomeNovo || !TZamDadosItem::nomeValido(*nomeNovo) || !FZamDadosList ||
        FZamDadosList->host() != registro->host() || FZamDadosList->items().contains(*nomeNovo))
        return;
    // The old record is left in place; the copy carries its port, date and size under the new
    // name.
    auto renomeado = std::make_shared<TZamDadosItem>(registro->host());
    renomeado->Setnome(*nomeNovo);
    renomeado->Setporta(registro->Getporta());
    renomeado->Setdatahora(registro->Getdatahora());
    renomeado->Settamanho(registro->Gettamanho());
    FZamDadosList->items().insert(*nomeNovo, renomeado);
}

void TRegistroPastas::lerUltimaBase()
{
    iniFolderName = FZamcon.lerUltimaBase();
}

/*
 * Reads, writes and applies checks: a file with a [verificacao] section of keys and a [sql]
 * section holding the text to run. TLeitorVerificacao walks the lines once, accepts keys only
 * inside [verificacao], takes every line after [sql] as the text, and concluir then demands the
 * keys the chosen rule needs. ler decodes one file as UTF-8, and lerTodas reads a file or every
 * check of a folder. excecoesDaVerificacao turns a run into the databases out of line with the
 * rule: by the rows each gave (sem-linhas, valor), by grouping the outcomes by their differences
 * (maioria, referencia), or against an earlier run (sem-mudanca).
 */
#include "execucao/verificacao.h"

#include "execucao/comparacaoExecucoes.h"
#include "execucao/diferencas.h"
#include "platform/erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

const QString secaoVerificacao = QStringLiteral("verificacao");
const QString secaoSql = QStringLiteral("sql");

struct TRegraNomeada
{
    TRegraVerificacao regra;
    const char16_t *palavra;
};

// The one mapping between a rule and its word, read in both directions: regraDaPalavra when
// reading a file, palavraDaRegra when writing one.
constexpr TRegraNomeada regras[] = {
    {TRegraVerificacao::SemLinhas, u"sem-linhas"},   {TRegraVerificacao::Valor, u"valor"},
    {TRegraVerificacao::Maioria, u"maioria"},        {TRegraVerificacao::Referencia, u"referencia"},
    {TRegraVerificacao::SemMudanca, u"sem-mudanca"},
};

QString palavrasDasRegras()
{
    // The words in table order, for the messages that tell which rules exist.
    QStringList palavras;
    for (const TRegraNomeada &r : regras)
        palavras << QString::fromUtf16(r.palavra);
    return palavras.join(QStringLiteral(", "));
}

// Reads the file's lines in turn and throws, naming the file and the line, at the first
// thing that is not what a check holds.
class TLeitorVerificacao
{
public:
    TLeitorVerificacao(const QString &texto, const QString &arquivo)
        : FLinhas(texto.split(u'\n'))
        , FArquivo(arquivo)
    {
    }

    TVerificacao ler()
    {
        FVerificacao.arquivo = FArquivo;
        QString secao;
        // FLinha is a member so that falhar can name the line, counted from 1 in the message.
        for (FLinha = 0; FLinha < FLinhas.size(); ++FLinha) {
            QString linha = FLinhas[FLinha];
            // A file with CRLF line ends reads as one with LF.
            if (linha.endsWith(u'\r'))
                linha.chop(1);
            const QString limpa = linha.trimmed();
            // Blank lines and lines starting with # or ; are skipped at any indentation, as the
            // test is made on the trimmed line.
            if (limpa.isEmpty() || limpa.startsWith(u'#') || limpa.startsWith(u';'))
                continue;
            if (limpa.startsWith(u'[')) {
                secao = nomeDaSecao(limpa);
                // [sql] ends the scan: each later line belongs to the text, even one that looks
                // like a section or a comment, so [sql] must be the last section.
                if (secao == secaoSql) {
                    lerSql();
                    break;
                }
                continue;
            }
            // A key before any section, with secao still empty, fails here too.
            if (secao != secaoVerificacao)
                falhar(QStringLiteral("esperava a seção [verificacao]"));
            lerChave(limpa);
        }
        // Also reached with no [sql] at all, and concluir then fails on the empty text.
        concluir();
        return FVerificacao;
    }

private:
    [[noreturn]] void falhar(const QString &mensagem) const
    {
        throw EZamErro(
            QStringLiteral("%1, linha %2: %3.").arg(FArquivo).arg(FLinha + 1).arg(mensagem));
    }

    [[noreturn]] void falharNoArquivo(const QString &mensagem) const
    {
        throw EZamErro(QStringLiteral("%1: %2.").arg(FArquivo, mensagem));
    }

    QString nomeDaSecao(const QString &linha)
    {
        if (!linha.endsWith(u']'))
            falhar(QStringLiteral("falta o \"]\" que fecha a seção"));
        // Drops the brackets and lower-cases the name, so "[SQL]" and "[ Verificacao ]" are both
        // accepted.
        const QString nome = linha.mid(1, linha.size() - 2).trimmed().toLower();
        if (nome != secaoVerificacao && nome != secaoSql)
            falhar(QStringLiteral("seção desconhecida [%1]; uma verificação tem [verificacao] e "
                                  "[sql]")
                       .arg(nome));
        // Each section may appear once.
        if (FSecoesVistas.contains(nome))
            falhar(QStringLiteral("a seção [%1] aparece duas vezes").arg(nome));
        FSecoesVistas << nome;
        return nome;
    }

    void lerChave(const QString &linha)
    {
        // Splits at the first "=", so a value may hold more: "valor = a=b" gives the value "a=b".
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0)
            falhar(QStringLiteral("esperava \"chave = valor\""));
        const QString chave = linha.left(igual).trimmed().toLower();
        const QString valor = linha.mid(igual + 1).trimmed();
        // Keys are compared lower-cased, so "Nome" and "nome" count as the same key and the second
        // fails.
        if (FChavesVistas.contains(chave))
            falhar(QStringLiteral("a chave %1 aparece duas vezes").arg(chave));
        FChavesVistas << chave;
        if (chave == u"nome")
            FVerificacao.nome = valor;
        else if (chave == u"regra")
            FVerificacao.regra = regraDaPalavra(valor);
        else if (chave == u"valor")
            FVerificacao.valor = valor;
        else if (chave == u"referencia")
            FVerificacao.referencia = valor;
        else
            falhar(QStringLiteral("chave desconhecida \"%1\"; as chaves são nome, regra, valor e "
                                  "referencia")
                       .arg(chave));
    }

    TRegraVerificacao regraDaPalavra(const QString &palavra) const
    {
        for (const TRegraNomeada &r : regras) {
            // Rule words are matched without regard to case; falhar throws, so the loop's end
            // returns nothing.
            if (palavra.compare(QString::fromUtf16(r.palavra), Qt::CaseInsensitive) == 0)
                return r.regra;
        }
        falhar(QStringLiteral("regra desconhecida \"%1\"; as regras são %2")
                   .arg(palavra, palavrasDasRegras()));
    }

    void lerSql()
    {
        QStringList texto;
        for (qsizetype i = FLinha + 1; i < FLinhas.size(); ++i) {
            QString linha = FLinhas[i];
            if (linha.endsWith(u'\r'))
                linha.chop(1);
            texto << linha;
        }
        // Trimmed, so blank lines before and after the text are dropped.
        FVerificacao.sql = texto.join(u'\n').trimmed();
    }

    void concluir() const
    {
        // A nome key with an empty value fails as a missing one.
        if (!FChavesVistas.contains(QStringLiteral("nome")) || FVerificacao.nome.isEmpty())
            falharNoArquivo(QStringLiteral("falta o nome da verificação (nome = ...)"));
        if (!FChavesVistas.contains(QStringLiteral("regra")))
            falharNoArquivo(QStringLiteral("falta a regra (regra = %1)").arg(palavrasDasRegras()));
        // The rule valor needs only the key, so "valor =" with nothing after it expects an empty
        // value; referencia, below, must name a database.
        if (FVerificacao.regra == TRegraVerificacao::Valor &&
            !FChavesVistas.contains(QStringLiteral("valor")))
            falharNoArquivo(QStringLiteral("a regra valor pede a chave valor"));
        if (FVerificacao.regra == TRegraVerificacao::Referencia &&
            FVerificacao.referencia.isEmpty())
            falharNoArquivo(QStringLiteral("a regra referencia pede o nome da base em referencia"));
        if (FVerificacao.sql.isEmpty())
            falharNoArquivo(QStringLiteral("falta o texto SQL, nas linhas depois de [sql]"));
    }

    const QStringList FLinhas;
    const QString FArquivo;
    qsizetype FLinha = 0;
    QStringList FSecoesVistas;
    QStringList FChavesVistas;
    TVerificacao FVerificacao;
};

TExcecaoVerificacao excecao(const TVerificacao &verificacao, const TResultadoBase &r,
                            const QString &encontrado)
{
    // The outcome's erro goes along, so a failed database carries its message.
    return {verificacao.nome, r.nome, verificacao.esperado(), encontrado, r.erro};
}

QString linhas(std::size_t n)
{
    return contagem(qint64(n), QStringLiteral("linha"), QStringLiteral("linhas"));
}

// The first field's values of the rows, other than the one expected, each once.
QString outrosValores(const TResultadoBase &r, const QString &esperado)
{
    QStringList valores;
    for (const TLinhaTexto linha : r.linhas) {
        const QString valor = linha.value(0);
        const QString texto = valor.isNull() ? QStringLiteral("NULL") : valor;
        // Values are compared trimmed and each differing one is listed once, a NULL as the word
        // NULL: rows 5, 7, NULL, 7 with valor 5 give "7, NULL".
        if (valor.trimmed() != esperado && !valores.contains(texto))
            valores << texto;
    }
    return valores.join(QStringLiteral(", "));
}

std::vector<TExcecaoVerificacao> porLinhas(const TVerificacao &v, const TExecucao &execucao)
{
    std::vector<TExcecaoVerificacao> excecoes;
    for (const TResultadoBase &r : execucao.resultados()) {
        // Only databases that have ended are judged.
        if (!execucao.concluida(r.indice))
            continue;
        // Under either rule a failure is out of line, with nothing found and its message as the
        // error.
        if (r.falhou()) {
            excecoes.push_back(excecao(v, r, QString()));
        } else if (v.regra == TRegraVerificacao::SemLinhas && !r.linhas.empty()) {
            // What was found is the count, as in "3 linhas".
            excecoes.push_back(excecao(v, r, linhas(r.linhas.size())));
        } else if (v.regra == TRegraVerificacao::Valor) {
            if (r.linhas.empty())
                excecoes.push_back(excecao(v, r, QStringLiteral("sem linhas")));
            else if (const QString outros = outrosValores(r, v.valor); !outros.isEmpty())
                excecoes.push_back(excecao(v, r, outros));
        }
    }
    return excecoes;
}

int posicaoDaBase(const TExecucao &execucao, const QString &nome)
{
    for (const TResultadoBase &r : execucao.resultados()) {
        // The first database whose name matches, case aside; -1 when none does.
        if (r.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return r.indice;
    }
    return -1;
}

std::vector<TExcecaoVerificacao> porDiferenca(const TVerificacao &v, const TExecucao &execucao)
{
    // referencia starts at -1 and is set only for the referencia rule.
    TOpcoesDiferenca opcoes{textoTemOrdem(v.sql), -1};
    if (v.regra == TRegraVerificacao::Referencia) {
        opcoes.referencia = posicaoDaBase(execucao, v.referencia);
        const TResultadoBase *referencia =
            opcoes.referencia >= 0 ? &execucao.resultados()[std::size_t(opcoes.referencia)]
                                   : nullptr;
        // With the reference absent, not yet ended or failed, nothing is grouped: a single
        // exception, under the reference's name, gives the reason instead of judging every other
        // database against it.
        if (!referencia || !execucao.concluida(referencia->indice) || referencia->falhou()) {
            const QString erro =
                !referencia ? QStringLiteral("a base de referência não está "
                                             "entre as bases da execução")
                : referencia->falhou()
                    ? QStringLiteral("a base de referência falhou: ") + referencia->erro
                    : QStringLiteral("a base de referência não respondeu");
            return {{v.nome, v.referencia, v.esperado(), QString(), erro}};
        }
    }
    const TDiferencas diferencas = agruparPorDiferenca(execucao.resultados(), opcoes);
    const int modelo = diferencas.grupoModelo();
    std::vector<TExcecaoVerificacao> excecoes;
    for (const TResultadoBase &r : execucao.resultados()) {
        const int grupo = diferencas.grupoDaBase[std::size_t(r.indice)];
        // Databases with no group, and those in the model group, are in line; every other one, a
        // failed one included, is out of line.
        if (grupo < 0 || grupo == modelo)
            continue;
        excecoes.push_back(excecao(
            v, r, r.falhou() ? QString() : diferencas.grupos[std::size_t(grupo)].descricao()));
    }
    return excecoes;
}

std::vector<TExcecaoVerificacao> porMudanca(const TVerificacao &v, const TExecucao &execucao,
                                            const TExecucao *anterior)
{
    std::vector<TExcecaoVerificacao> excecoes;
    if (!anterior) {
        // Nothing to compare with: only what failed now is out of line.
        for (const int i : execucao.falhas())
            excecoes.push_back(excecao(v, execucao.resultados()[std::size_t(i)], QString()));
        return excecoes;
    }
    for (const TBaseComparada &base :
         compararExecucoes(*anterior, execucao, textoTemOrdem(v.sql))) {
        // Only databases whose outcome changed between the two runs are reported.
        if (base.mudanca == TMudancaBase::Igual)
            continue;
        const QString erro =
            base.atual >= 0 ? execucao.resultados()[std::size_t(base.atual)].erro : QString();
        excecoes.push_back({v.nome, base.nome, v.esperado(),
                            erro.isEmpty() ? descricaoDaComparada(base, *anterior, execucao)
                                           : nomeDaMudanca(base.mudanca),
                            erro});
    }
    return excecoes;
}

} // namespace

QString TVerificacao::pastaPadrao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ZamDados/verificacoes");
}

TVerificacao TVerificacao::doTexto(const QString &texto, const QString &arquivo)
{
    QString semMarca = texto;
    // A leading byte order mark is dropped, so the first line's section reads as written.
    if (semMarca.startsWith(QChar(0xFEFF)))
        semMarca.remove(0, 1);
    return TLeitorVerificacao(semMarca, arquivo).ler();
}

TVerificacao TVerificacao::ler(const QString &arquivo)
{
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        throw EZamErro(QStringLiteral("%1: %2.").arg(arquivo, entrada.errorString()));
    const QByteArray bytes = entrada.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(bytes);
    // A file that is not valid UTF-8 is refused rather than read with its bad bytes replaced.
    if (utf8.hasError())
        throw EZamErro(QStringLiteral("%1: o arquivo não está em UTF-8.").arg(arquivo));
    return doTexto(texto, arquivo);
}

std::vector<TVerificacao> TVerificacao::lerTodas(const QString &arquivoOuPasta)
{
    const QFileInfo info(arquivoOuPasta);
    if (!info.exists())
        throw EZamErro(QStringLiteral("%1 não existe.").arg(arquivoOuPasta));
    if (!info.isDir())
        return {ler(arquivoOuPasta)};
    const QDir pasta(arquivoOuPasta);
    // Only the folder's own files with the extension, in name order, so the checks come in that
    // order; a file that cannot be read stops the whole list.
    const QStringList arquivos = pasta.entryList({u'*' + extensao}, QDir::Files, QDir::Name);
    if (arquivos.isEmpty())
        throw EZamErro(QStringLiteral("A pasta %1 não tem nenhuma verificação (*%2).")
                           .arg(arquivoOuPasta, extensao));
    std::vector<TVerificacao> verificacoes;
    for (const QString &arquivo : arquivos)
        verificacoes.push_back(ler(pasta.filePath(arquivo)));
    return verificacoes;
}

QString TVerificacao::texto() const
{
    // Writes the format the reader accepts, with valor and referencia only for the rules that ask
    // for them.
    QString texto =
        QStringLiteral("[verificacao]\nnome = %1\nregra = %2\n").arg(nome, palavraDaRegra(regra));
    if (regra == TRegraVerificacao::Valor)
        texto += QStringLiteral("valor = %1\n").arg(valor);
    if (regra == TRegraVerificacao::Referencia)
        texto += QStringLiteral("referencia = %1\n").arg(referencia);
    return texto + QStringLiteral("\n[sql]\n") + sql.trimmed() + u'\n';
}

void TVerificacao::gravar() const
{
    QSaveFile saida(arquivo);
    const QByteArray bytes = texto().toUtf8();
    // QSaveFile replaces the file only on commit, so a failed or short write leaves the old file
    // as it was.
    if (!saida.open(QIODevice::WriteOnly) || saida.write(bytes) != bytes.size() || !saida.commit())
        throw EZamErro(
            QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, saida.errorString()));
}

QString TVerificacao::palavraDaRegra(TRegraVerificacao regra)
{
    for (const TRegraNomeada &r : regras) {
        if (r.regra == regra)
            return QString::fromUtf16(r.palavra);
    }
    // Reached only by a rule missing from the table.
    return QString();
}

QString TVerificacao::esperado() const
{
    switch (regra) {
    case TRegraVerificacao::SemLinhas:
        return QStringLiteral("sem linhas");
    case TRegraVerificacao::Valor:
        return QStringLiteral("valor %1").arg(valor);
    case TRegraVerificacao::Maioria:
        return QStringLiteral("igual à maioria");
    case TRegraVerificacao::Referencia:
        return QStringLiteral("igual a %1").arg(referencia);
    case TRegraVerificacao::SemMudanca:
        // Falls through to the return after the switch, as does any value not listed.
        break;
    }
    return QStringLiteral("igual à execução anterior");
}

std::vector<TExcecaoVerificacao> excecoesDaVerificacao(const TVerificacao &verificacao,
                                                       const TExecucao &execucao,
                                                       const TExecucao *anterior)
{
    switch (verificacao.regra) {
    case TRegraVerificacao::SemLinhas:
    case TRegraVerificacao::Valor:
        return porLinhas(verificacao, execucao);
    case TRegraVerificacao::Maioria:
    case TRegraVerificacao::Referencia:
        return porDiferenca(verificacao, execucao);
    case TRegraVerificacao::SemMudanca:
        // Any rule not listed above is judged by porMudanca as well.
        break;
    }
    return porMudanca(verificacao, execucao, anterior);
}

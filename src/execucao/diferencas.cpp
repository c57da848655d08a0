#include "execucao/diferencas.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace {

// A row as one text that compares as the row does: each value led by its length in two
// characters (so that no value can run into the next, whatever it holds), a NULL by a length
// no text has; the blanks that end a value dropped.
QString chaveDaLinha(TLinhaTexto valores)
{
    QString chave;
    for (const QString &valor : valores) {
        if (valor.isNull()) {
            chave += QChar(0xFFFF);
            chave += QChar(0xFFFF);
            continue;
        }
        qsizetype fim = valor.size();
        while (fim > 0 && valor.at(fim - 1) == u' ')
            --fim;
        chave += QChar(char16_t(fim & 0xFFFF));
        chave += QChar(char16_t((fim >> 16) & 0x7FFF));
        chave += QStringView(valor).left(fim);
    }
    return chave;
}

std::vector<QString> chavesDasLinhas(const TResultadoBase &resultado)
{
    std::vector<QString> chaves;
    chaves.reserve(resultado.linhas.size());
    for (const TLinhaTexto linha : resultado.linhas)
        chaves.push_back(chaveDaLinha(linha));
    return chaves;
}

// What a database answered, in the form its group is found by.
struct TForma
{
    QStringList campos;
    // The rows' keys, in the order of answer.
    std::vector<QString> linhas;
    // The same keys in order: the multiset the rows make.
    std::vector<QString> ordenadas;

    bool igual(const TForma &outra, bool ordemImporta) const
    {
        return campos == outra.campos &&
               (ordemImporta ? linhas == outra.linhas : ordenadas == outra.ordenadas);
    }
};

TForma formaDe(const TResultadoBase &resultado)
{
    TForma forma{resultado.campos, chavesDasLinhas(resultado), {}};
    forma.ordenadas = forma.linhas;
    std::sort(forma.ordenadas.begin(), forma.ordenadas.end());
    return forma;
}

size_t hashDe(const TForma &forma, bool ordemImporta)
{
    const std::vector<QString> &linhas = ordemImporta ? forma.linhas : forma.ordenadas;
    return qHashRange(linhas.begin(), linhas.end(), qHash(forma.campos));
}

// Keys of a that b lacks, counted as a multiset; both sorted.
int aMaisQue(const std::vector<QString> &a, const std::vector<QString> &b)
{
    int n = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end()) {
        if (j == b.end() || *i < *j) {
            ++n;
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    return n;
}

struct TGrupoEmConstrucao
{
    TGrupoDiferenca grupo;
    // The shape of the group's first database, for those that answered.
    TForma forma;
};

// The order of the groups: the model first, then the groups that answered by falling size,
// then the failures by falling size; equal sizes in the order of their first database.
bool antes(const TGrupoDiferenca &a, const TGrupoDiferenca &b)
{
    if (a.modelo != b.modelo)
        return a.modelo;
    if (a.falhou() != b.falhou())
        return !a.falhou();
    if (a.bases.size() != b.bases.size())
        return a.bases.size() > b.bases.size();
    return a.bases.front() < b.bases.front();
}

// The largest group that answered; of equal sizes the first one made, whose first database
// comes first in the run. -1 when none answered.
int maioria(const std::vector<TGrupoEmConstrucao> &grupos)
{
    int escolhido = -1;
    for (int i = 0; i < int(grupos.size()); ++i) {
        const TGrupoDiferenca &g = grupos[std::size_t(i)].grupo;
        if (!g.falhou() &&
            (escolhido < 0 || g.bases.size() > grupos[std::size_t(escolhido)].grupo.bases.size()))
            escolhido = i;
    }
    return escolhido;
}

void descreverContraModelo(TGrupoEmConstrucao &g, const TForma &modelo, bool ordemImporta)
{
    if (g.grupo.falhou() || g.grupo.modelo)
        return;
    g.grupo.outrosCampos = g.forma.campos != modelo.campos;
    g.grupo.linhasAMais = aMaisQue(g.forma.ordenadas, modelo.ordenadas);
    g.grupo.linhasAMenos = aMaisQue(modelo.ordenadas, g.forma.ordenadas);
    g.grupo.outraOrdem = ordemImporta && !g.grupo.outrosCampos && g.grupo.linhasAMais == 0 &&
                         g.grupo.linhasAMenos == 0;
}

} // namespace

QString TGrupoDiferenca::descricao() const
{
    if (falhou())
        return erro;
    if (modelo)
        return QString();
    if (outrosCampos)
        return QStringLiteral("outros campos");
    if (outraOrdem)
        return QStringLiteral("mesmas linhas em outra ordem");
    if (semLinhas)
        return QStringLiteral("sem linhas");
    // "2 linhas a mais, 1 a menos": the noun once, with the first count.
    QStringList partes;
    if (linhasAMais > 0)
        partes << contagem(linhasAMais, QStringLiteral("linha"), QStringLiteral("linhas")) +
                      QStringLiteral(" a mais");
    if (linhasAMenos > 0)
        partes << (partes.isEmpty()
                       ? contagem(linhasAMenos, QStringLiteral("linha"), QStringLiteral("linhas"))
                       : QString::number(linhasAMenos)) +
                      QStringLiteral(" a menos");
    return partes.join(QStringLiteral(", "));
}

int TDiferencas::grupoModelo() const
{
    for (int i = 0; i < int(grupos.size()); ++i) {
        if (grupos[std::size_t(i)].modelo)
            return i;
    }
    return -1;
}

QString TDiferencas::cabecalho(int grupo) const
{
    const TGrupoDiferenca &g = grupos.at(std::size_t(grupo));
    const QString bases =
        contagem(qint64(g.bases.size()), QStringLiteral("base"), QStringLiteral("bases"));
    if (g.modelo) {
        QString texto = (referencia >= 0 ? QStringLiteral("Igual à referência: ")
                                         : QStringLiteral("Maioria: ")) +
                        bases;
        if (g.semLinhas)
            texto += QStringLiteral(" · sem linhas");
        return texto;
    }
    if (g.falhou()) {
        QString mensagem = g.erro;
        mensagem.replace(u'\n', QStringLiteral(" — "));
        return bases + QStringLiteral(" · falhou: ") + mensagem;
    }
    return bases + QStringLiteral(" · ") + g.descricao();
}

TDiferencas agruparPorDiferenca(const std::vector<TResultadoBase> &resultados,
                                const TOpcoesDiferenca &opcoes)
{
    TDiferencas diferencas;
    diferencas.grupoDaBase.assign(resultados.size(), -1);
    std::vector<TGrupoEmConstrucao> grupos;
    // Groups whose shape has this hash, and failures by message.
    QMultiHash<size_t, int> porForma;
    QHash<QString, int> porErro;
    for (int i = 0; i < int(resultados.size()); ++i) {
        const TResultadoBase &r = resultados[std::size_t(i)];
        // A database that has not ended holds no outcome yet.
        if (r.indice < 0 || (r.campos.isEmpty() && !r.falhou()))
            continue;
        int grupo = -1;
        TForma forma;
        if (r.falhou()) {
            grupo = porErro.value(r.erro, -1);
        } else {
            forma = formaDe(r);
            const size_t h = hashDe(forma, opcoes.ordemImporta);
            for (auto it = porForma.constFind(h); it != porForma.cend() && it.key() == h; ++it) {
                if (grupos[std::size_t(*it)].forma.igual(forma, opcoes.ordemImporta)) {
                    grupo = *it;
                    break;
                }
            }
            if (grupo < 0)
                porForma.insert(h, int(grupos.size()));
        }
        if (grupo < 0) {
            grupo = int(grupos.size());
            TGrupoEmConstrucao novo;
            novo.grupo.erro = r.erro;
            novo.grupo.semLinhas = !r.falhou() && r.linhas.empty();
            novo.forma = std::move(forma);
            if (r.falhou())
                porErro.insert(r.erro, grupo);
            grupos.push_back(std::move(novo));
        }
        grupos[std::size_t(grupo)].grupo.bases.push_back(i);
        diferencas.grupoDaBase[std::size_t(i)] = grupo;
    }

    int modelo = -1;
    if (opcoes.referencia >= 0) {
        const int daReferencia = opcoes.referencia < int(resultados.size())
                                     ? diferencas.grupoDaBase[std::size_t(opcoes.referencia)]
                                     : -1;
        const QString nome = opcoes.referencia < int(resultados.size())
                                 ? resultados[std::size_t(opcoes.referencia)].nome
                                 : QString();
        if (daReferencia < 0)
            diferencas.avisoReferencia =
                QStringLiteral("A base de referência %1 não respondeu; as bases foram comparadas "
                               "com a maioria.")
                    .arg(nome);
        else if (grupos[std::size_t(daReferencia)].grupo.falhou())
            diferencas.avisoReferencia =
                QStringLiteral("A base de referência %1 falhou; as bases foram comparadas com a "
                               "maioria.")
                    .arg(nome);
        else {
            modelo = daReferencia;
            diferencas.referencia = opcoes.referencia;
        }
    }
    if (modelo < 0)
        modelo = maioria(grupos);
    if (modelo >= 0) {
        grupos[std::size_t(modelo)].grupo.modelo = true;
        const TForma formaModelo = grupos[std::size_t(modelo)].forma;
        for (TGrupoEmConstrucao &g : grupos)
            descreverContraModelo(g, formaModelo, opcoes.ordemImporta);
    }

    // The groups in their order, and each database's group renumbered.
    std::vector<int> ordem(grupos.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(), [&grupos](int a, int b) {
        return antes(grupos[std::size_t(a)].grupo, grupos[std::size_t(b)].grupo);
    });
    std::vector<int> novoNumero(grupos.size());
    for (int posicao = 0; posicao < int(ordem.size()); ++posicao) {
        novoNumero[std::size_t(ordem[std::size_t(posicao)])] = posicao;
        diferencas.grupos.push_back(
            std::move(grupos[std::size_t(ordem[std::size_t(posicao)])].grupo));
    }
    for (int &g : diferencas.grupoDaBase) {
        if (g >= 0)
            g = novoNumero[std::size_t(g)];
    }
    return diferencas;
}

TComparacaoResultados compararResultados(const TResultadoBase &resultado,
                                         const TResultadoBase &outro, bool ordemImporta)
{
    TGrupoEmConstrucao g;
    g.forma = formaDe(resultado);
    const TForma modelo = formaDe(outro);
    TComparacaoResultados comparacao;
    comparacao.igual = g.forma.igual(modelo, ordemImporta);
    g.grupo.semLinhas = resultado.linhas.empty();
    descreverContraModelo(g, modelo, ordemImporta);
    comparacao.diferenca = std::move(g.grupo);
    return comparacao;
}

bool textoTemOrdem(const QString &sql)
{
    // Literals, quoted names and comments become blanks, so that a word in them is not read.
    QString texto = sql;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        qsizetype fim = -1;
        if (c == u'\'' || c == u'"') {
            fim = texto.indexOf(c, i + 1);
        } else if (c == u'-' && texto.mid(i, 2) == u"--") {
            fim = texto.indexOf(u'\n', i);
        } else if (c == u'/' && texto.mid(i, 2) == u"/*") {
            fim = texto.indexOf(QStringLiteral("*/"), i + 2);
            if (fim >= 0)
                ++fim;
        } else {
            continue;
        }
        if (fim < 0)
            fim = texto.size() - 1;
        for (qsizetype j = i; j <= fim; ++j)
            texto[j] = u' ';
        i = fim;
    }
    static const QRegularExpression ordem(QStringLiteral("\\border\\s+by\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return ordem.match(texto).hasMatch();
}

namespace {

// Of the rows at these positions, those a multiset of keys lacks, each key counted as many
// times as the multiset holds it.
std::vector<int> semPar(const std::vector<QString> &chaves, QHash<QString, int> outras)
{
    std::vector<int> sobram;
    for (int i = 0; i < int(chaves.size()); ++i) {
        int &n = outras[chaves[std::size_t(i)]];
        if (n > 0)
            --n;
        else
            sobram.push_back(i);
    }
    return sobram;
}

QHash<QString, int> contarChaves(const std::vector<QString> &chaves)
{
    QHash<QString, int> contagens;
    for (const QString &chave : chaves)
        ++contagens[chave];
    return contagens;
}

// Two values as the rows compare them: a NULL equals a NULL only, and the blanks that end a
// text do not count.
bool mesmoValor(const QString &a, const QString &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    QStringView x(a);
    QStringView y(b);
    while (x.endsWith(u' '))
        x.chop(1);
    while (y.endsWith(u' '))
        y.chop(1);
    return x == y;
}

// Values of two rows that are equal; -1 for rows of different lengths.
int iguais(TLinhaTexto a, TLinhaTexto b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        n += mesmoValor(a[i], b[i]) ? 1 : 0;
    return n;
}

} // namespace

std::vector<TLinhaDiferente> linhasDiferentes(const TResultadoBase &resultado,
                                              const TResultadoBase &modelo)
{
    const std::vector<QString> chaves = chavesDasLinhas(resultado);
    const std::vector<QString> chavesModelo = chavesDasLinhas(modelo);
    const std::vector<int> aMais = semPar(chaves, contarChaves(chavesModelo));
    const std::vector<int> aMenos = semPar(chavesModelo, contarChaves(chaves));

    // Each row it has more is paired with the row it lacks that shares the most values with
    // it (at least one), so that a changed cell shows as the pair's one marked field. Pairing
    // costs a comparison of every two such rows: past a limit the rows stand unpaired.
    constexpr std::size_t limitePares = 250000;
    std::vector<int> parDe(aMais.size(), -1);
    std::vector<bool> usada(aMenos.size(), false);
    if (aMais.size() * aMenos.size() <= limitePares) {
        for (std::size_t i = 0; i < aMais.size(); ++i) {
            int melhor = -1;
            int melhorIguais = 0;
            for (std::size_t j = 0; j < aMenos.size(); ++j) {
                if (usada[j])
                    continue;
                const int n = iguais(resultado.linhas[std::size_t(aMais[i])],
                                     modelo.linhas[std::size_t(aMenos[j])]);
                if (n > melhorIguais) {
                    melhor = int(j);
                    melhorIguais = n;
                }
            }
            if (melhor >= 0) {
                parDe[i] = melhor;
                usada[std::size_t(melhor)] = true;
            }
        }
    }

    std::vector<TLinhaDiferente> linhas;
    const auto marcar = [](TLinhaTexto a, TLinhaTexto b) {
        std::vector<bool> diferentes(std::size_t(a.size()), false);
        for (qsizetype c = 0; c < a.size(); ++c)
            diferentes[std::size_t(c)] = c >= b.size() || !mesmoValor(a[c], b[c]);
        return diferentes;
    };
    for (std::size_t i = 0; i < aMais.size(); ++i) {
        if (parDe[i] < 0)
            continue;
        const TLinhaTexto tem = resultado.linhas[std::size_t(aMais[i])];
        const TLinhaTexto falta = modelo.linhas[std::size_t(aMenos[std::size_t(parDe[i])])];
        linhas.push_back({true, tem.lista(), marcar(tem, falta)});
        linhas.push_back({false, falta.lista(), marcar(falta, tem)});
    }
    for (std::size_t i = 0; i < aMais.size(); ++i) {
        if (parDe[i] < 0)
            linhas.push_back({true, resultado.linhas[std::size_t(aMais[i])].lista(), {}});
    }
    for (std::size_t j = 0; j < aMenos.size(); ++j) {
        if (!usada[j])
            linhas.push_back({false, modelo.linhas[std::size_t(aMenos[j])].lista(), {}});
    }
    return linhas;
}

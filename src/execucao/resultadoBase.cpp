/*
 * Formats the account of a run and its failures as text, and builds the two readers a worker uses
 * to turn a database's open query into its outcome. Both readers share lerCampos, which records
 * every field's name and type and fixes how many values each row takes, and valorDoCampo, which
 * keeps a NULL apart from an empty value. lerComoTexto keeps a list per row in linhas, while
 * lerCompacto feeds a TLinhasCompactas and leaves linhas empty. paraCadaLinha reads the rows back
 * in the same way whichever reader filled them.
 */
#include "execucao/resultadoBase.h"

#include "execucao/linhasCompactas.h"
#include "execucao/textoCampo.h"
#include "firebird/conexaoZam.h"

#include <algorithm>

QString contagem(qint64 n, const QString &singular, const QString &plural)
{
    // Only exactly 1 takes the singular: contagem(0, "base", "bases") gives "0 bases".
    return QString::number(n) + u' ' + (n == 1 ? singular : plural);
}

QString TResumoExecucao::texto() const
{
    // A database the user stopped did not fail, and one that answered with no row did not
    // fail either: each is counted apart.
    const int falhasProprias = falhas - canceladas;
    // Every database not counted as answering with rows or as failed had no rows: with bases 10,
    // comResultado 6, falhas 3 and canceladas 1, the text shows 6 com resultado, 1 sem linhas, 2
    // falhas and 1 cancelada, which sum to 10.
    const int semLinhas = bases - comResultado - falhas;
    return contagem(bases, QStringLiteral("base"), QStringLiteral("bases")) +
           QStringLiteral(" · %1 com resultado · %2 sem linhas · ")
               .arg(comResultado)
               .arg(semLinhas) +
           contagem(falhasProprias, QStringLiteral("falha"), QStringLiteral("falhas")) +
           QStringLiteral(" · ") +
           contagem(canceladas, QStringLiteral("cancelada"), QStringLiteral("canceladas")) +
           QStringLiteral(" · %1 s").arg(QLocale().toString(double(ms) / 1000.0, 'f', 1));
}

QString textoDasFalhas(const std::vector<std::pair<QString, QString>> &falhas, int total)
{
    constexpr std::size_t listadas = 30;
    QStringList linhas;
    linhas << QStringLiteral("Falharam %1 de %2 bases:").arg(falhas.size()).arg(total) << QString();
    // At most the first 30 failures get a line of their own.
    for (std::size_t i = 0; i < falhas.size() && i < listadas; ++i) {
        QString mensagem = falhas[i].second;
        // A message's line breaks become spaces, so each failure stays on one line of the box.
        mensagem.replace(u'\n', u' ');
        linhas << falhas[i].first + QStringLiteral(": ") + mensagem;
    }
    if (falhas.size() > listadas)
        linhas << QStringLiteral("… e mais %1.").arg(falhas.size() - listadas);
    return linhas.join(u'\n');
}

qint64 TResultadoBase::quantasLinhas() const
{
    // When compactas is set, linhas is not looked at.
    return compactas ? compactas->quantas() : qint64(linhas.size());
}

void TResultadoBase::paraCadaLinha(const std::function<void(const QStringList &)> &f) const
{
    if (!compactas) {
        // One list for every row: its values are shared with the rows, not copied.
        QStringList linha;
        for (const TLinhaTexto valores : linhas) {
            // Resized for each row, so one list serves rows of any width.
            linha.resize(valores.size());
            std::copy(valores.begin(), valores.end(), linha.begin());
            f(linha);
        }
        return;
    }
    TLinhasCompactas::TLeitor leitor(*compactas);
    QStringList linha;
    // proxima refills the same list until it returns false.
    while (leitor.proxima(linha))
        f(linha);
}

namespace {

// A NULL is the null QString, any value that is there (the empty text among them) is not:
// an output that can tell them apart (jsonl's null) does.
QString valorDoCampo(const TConsultaZam &consulta, int i, const QLocale &local)
{
    if (consulta.campoNulo(i))
        return QString();
    const QString texto = textoDoCampo(consulta.campo(i), consulta.campoTexto(i), local);
    // textoDoCampo may give a null QString for a value that is there; it becomes the empty text,
    // so that only campoNulo yields a null value.
    return texto.isNull() ? QStringLiteral("") : texto;
}

// The names and types of the fields; the number of values to read of each row.
int lerCampos(TConsultaZam &consulta, TResultadoBase &resultado, bool apenasPrimeiroCampo)
{
    for (int i = 0; i < consulta.FieldCount(); ++i) {
        resultado.campos << consulta.FieldName(i);
        resultado.tipos.push_back(consulta.campo(i).tipo);
    }
    // The names and types of all fields are recorded either way; a query with no field reads no
    // value even with apenasPrimeiroCampo.
    return apenasPrimeiroCampo ? std::min(1, consulta.FieldCount()) : consulta.FieldCount();
}

} // namespace

TLeitorBase lerComoTexto(const QLocale &local, bool apenasPrimeiroCampo)
{
    return [local, apenasPrimeiroCampo](TConsultaZam &consulta, TResultadoBase &resultado) {
        const int colunas = lerCampos(consulta, resultado, apenasPrimeiroCampo);
        // With no field the rows are not walked, and linhas stays empty.
        if (colunas == 0)
            return;
        QStringList linha;
        linha.reserve(colunas);
        for (; !consulta.Eof(); consulta.Next()) {
            linha.clear();
            for (int i = 0; i < colunas; ++i)
                linha << valorDoCampo(consulta, i, local);
            resultado.linhas.push_back(linha);
        }
        // Frees the spare capacity left once the last row is in.
        resultado.linhas.squeeze();
    };
}

TLeitorBase lerCompacto(const QLocale &local, bool apenasPrimeiroCampo, qint64 limiteMemoria)
{
    return [local, apenasPrimeiroCampo, limiteMemoria](TConsultaZam &consulta,
                                                       TResultadoBase &resultado) {
        const int colunas = lerCampos(consulta, resultado, apenasPrimeiroCampo);
        // Made even with no field, so that compactas is set and quantasLinhas and paraCadaLinha
        // read from it.
        auto linhas = std::make_shared<TLinhasCompactas>(colunas, limiteMemoria);
        if (colunas > 0) {
            QStringList linha;
            linha.reserve(colunas);
            for (; !consulta.Eof(); consulta.Next()) {
                linha.clear();
                for (int i = 0; i < colunas; ++i)
                    linha << valorDoCampo(consulta, i, local);
                linhas->adicionar(linha);
            }
        }
        // Ended before it is handed over; the outcome keeps it only as const.
        linhas->concluir();
        resultado.compactas = std::move(linhas);
    };
}

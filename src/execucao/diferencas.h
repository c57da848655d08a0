#pragma once

#include "execucao/resultadoBase.h"

#include <QString>
#include <QStringList>
#include <vector>

// The databases of a run grouped by their whole result: those that gave the same fields and
// the same rows stand together. Rows are compared as a whole, value by value as the server
// gave them (a NULL is not an empty text), the blanks that end a text ignored (a CHAR field
// pads them, and the same value in a VARCHAR of another database would not); their order
// counts only when the text asks for one (ORDER BY).
//
// One group is the model the others are described against: the majority (the largest group
// of databases that answered; of groups of equal size, the one whose first database comes
// first in the run's order) or the group of a reference database. It comes first, then the
// other groups that answered by falling size (equal sizes in the order of their first
// database), a group of the databases that answered with no row among them, and last the
// failed and cancelled databases, one group per message.
struct TGrupoDiferenca
{
    // Positions in the run of the group's databases, in the run's order.
    std::vector<int> bases;
    // The group every other one is described against.
    bool modelo = false;
    bool semLinhas = false;
    // The failure's message for a group of failed (or cancelled) databases.
    QString erro;
    // Against the model: rows this group has that the model lacks, and rows it lacks.
    int linhasAMais = 0;
    int linhasAMenos = 0;
    // Against the model: other fields, or the same rows in another order.
    bool outrosCampos = false;
    bool outraOrdem = false;

    bool falhou() const { return !erro.isEmpty(); }
    // "2 linhas a mais, 1 a menos", "outros campos", "mesmas linhas em outra ordem", "sem
    // linhas", the failure's message; empty for the model.
    QString descricao() const;
};

struct TDiferencas
{
    std::vector<TGrupoDiferenca> grupos;
    // The group of each database, by its position in the run; -1 for one that has not ended.
    std::vector<int> grupoDaBase;
    // The position of the reference database, or -1 when the model is the majority.
    int referencia = -1;
    // Set when a reference was asked for and could not be: it failed, or it has not ended.
    // The model is then the majority.
    QString avisoReferencia;

    // The model's group, or -1 when no database answered.
    int grupoModelo() const;
    // The header of a group in a list: "Maioria: 5 bases", "Igual à referência: 3 bases",
    // "2 bases · 1 linha a mais", "1 base · falhou: mensagem".
    QString cabecalho(int grupo) const;
};

struct TOpcoesDiferenca
{
    // Rows compared in their order (the text has ORDER BY).
    bool ordemImporta = false;
    // The position of the reference database in the run, or -1 for the majority.
    int referencia = -1;
};

// Groups the databases that have ended (the others are left out, grupoDaBase -1).
TDiferencas agruparPorDiferenca(const std::vector<TResultadoBase> &resultados,
                                const TOpcoesDiferenca &opcoes);

// How the result of one database stands against another's, described as a group is against
// its model (see TGrupoDiferenca::descricao); both answered.
struct TComparacaoResultados
{
    bool igual = true;
    TGrupoDiferenca diferenca;
};
TComparacaoResultados compararResultados(const TResultadoBase &resultado,
                                         const TResultadoBase &outro, bool ordemImporta);

// True when the text asks for an order of its rows: ORDER BY outside quotes and comments.
bool textoTemOrdem(const QString &sql);

// A row of one database set against the model's: one it has and the model lacks (aMais),
// or one it lacks. A row of each kind that differ in some fields only stand one after the
// other, paired, with those fields marked.
struct TLinhaDiferente
{
    bool aMais = true;
    QStringList valores;
    // The fields that differ from its pair; empty when it has none.
    std::vector<bool> diferentes;
};

// The rows of resultado and of modelo that the other lacks (as many times as one has them
// more), whatever their order: the pairs first, then the other rows resultado has more, then
// those it lacks, each in its own result's order.
std::vector<TLinhaDiferente> linhasDiferentes(const TResultadoBase &resultado,
                                              const TResultadoBase &modelo);

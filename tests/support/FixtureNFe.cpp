#include "tests/support/FixtureNFe.h"

namespace fixture_nfe {

namespace {

// True when Prefixo is the whole path or ends at a field or index boundary: "Det.Prod" matches
// "Det.Prod.vUnCom" but not "Det.ProdX".
bool ComecaCom(const QString& Caminho, const QString& Prefixo)
{
    if (!Caminho.startsWith(Prefixo))
        return false;
    if (Caminho.size() == Prefixo.size())
        return true;
    const QChar seguinte = Caminho.at(Prefixo.size());
    return seguinte == u'.' || seguinte == u'[';
}

} // namespace

Comparador::Comparador(const QStringList& Ignorar, bool Todos) : FTodos(Todos)
{
    for (const QString& caminho : Ignorar) {
        if (!caminho.contains(u'[')) {
            FPrefixos.append(caminho);
            continue;
        }
        QString padrao = QRegularExpression::escape(caminho);
        // escape turns "[*]" into "\[\*\]", which is then replaced by a run of digits, so
        // "Det[*].Prod" matches "Det[3].Prod".
        padrao.replace(QStringLiteral("\\[\\*\\]"), QStringLiteral("\\[\\d+\\]"));
        // The tail accepts only the end of the path, '.' or '[', the same boundary rule that
        // ComecaCom applies.
        FPadroes.append(QRegularExpression(u'^' + padrao + QStringLiteral("(?:$|[.\\[])")));
    }
}

void Comparador::Anotar(const QString& Caminho, const QString& Valor)
{
    for (const QRegularExpression& padrao : FPadroes) {
        if (padrao.match(Caminho).hasMatch())
            return;
    }
    if (!FPrefixos.isEmpty()) {
        static const QRegularExpression indice(QStringLiteral("\\[\\d+\\]"));
        // Indices are removed before matching, so "Det[1].Prod.vUnCom" is checked as
        // "Det.Prod.vUnCom".
        const QString semIndices = QString(Caminho).remove(indice);
        for (const QString& prefixo : FPrefixos) {
            if (ComecaCom(semIndices, prefixo))
                return;
        }
    }
    FDiferencas.append(Caminho);
    if (FTodos)
        FValores.append({Caminho, Valor});
}

} // namespace fixture_nfe

void PreencherNFe(TNFe& Doc, int Semente)
{
    PreencherModelo(Doc, Semente);
}

QStringList CompararNFe(const TNFe& A, const TNFe& B, const QStringList& Ignorar)
{
    return CompararModelo(A, B, Ignorar);
}

QList<std::pair<QString, QString>> DescreverNFe(const TNFe& Doc)
{
    return DescreverModelo(Doc);
}

QStringList CaminhosNFe(const TNFe& Doc)
{
    return CaminhosModelo(Doc);
}

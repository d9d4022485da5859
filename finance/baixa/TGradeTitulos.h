#pragma once

// The title browsers' grids (payables and receivables): read-only, whole rows, painted by
// DesenharCelulaGrid, showing a list's chosen columns first, in order, under their titles; and
// the browsers' row of actions.

#include <QHBoxLayout>
#include <QPushButton>
#include <QStringList>

class QTableView;
class QWidget;

// The settled titles' grid of both browsers: columns and their titles.
[[nodiscard]] const QStringList& ColunasTitulosBaixados();
[[nodiscard]] const QStringList& LegendasTitulosBaixados();

[[nodiscard]] QTableView* CriarGradeTitulos(QWidget* APai, const char* ANome);
// The grid's model must be a QueryModel; the other columns are hidden.
void ConfigurarGradeTitulos(QTableView* AGrade, const QStringList& AColunas, const QStringList& ATitulos);

// The browsers' row of actions: "Incluir", "Editar", "Baixar", "Estornar" and "Visualizar", then
// at the right "Sair | Esc." (Esc is the base window's way out). Each button is kept in the
// window's field of its name, never the default button, and runs the window's action of its name.
template <class TJanela>
[[nodiscard]] QHBoxLayout* CriarAcoesTitulos(TJanela* AJanela)
{
    auto* acoes = new QHBoxLayout();
    const auto botao = [&](QPushButton*& ACampo, const char* ANome, const QString& ATexto, void (TJanela::*AAcao)()) {
        ACampo = new QPushButton(ATexto, AJanela);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->setAutoDefault(false);
        acoes->addWidget(ACampo);
        QObject::connect(ACampo, &QPushButton::clicked, AJanela, AAcao);
    };
    botao(AJanela->btnIncluir, "btnIncluir", QStringLiteral("Incluir"), &TJanela::btnIncluirClick);
    botao(AJanela->btnEditar, "btnEditar", QStringLiteral("Editar"), &TJanela::btnEditarClick);
    botao(AJanela->btnBaixar, "btnBaixar", QStringLiteral("Baixar"), &TJanela::btnBaixarClick);
    botao(AJanela->btnEstornar, "btnEstornar", QStringLiteral("Estornar"), &TJanela::btnEstornarClick);
    botao(AJanela->btnVisualizar, "btnVisualizar", QStringLiteral("Visualizar"), &TJanela::btnVisualizarClick);
    acoes->addStretch(1);
    botao(AJanela->btnSair, "btnSair", QStringLiteral("Sair | Esc."), &TJanela::actSairExecute);
    return acoes;
}

#pragma once

// "Controle de Cartão de Credito e Debito": the open card instalments (page "Cartão") with a
// multi-selection grid whose first column shows a check box for every selected row, and the
// settled ones (page "Histórico"); "Baixar" settles the current row in the single window or the
// selected rows as a batch, "Estornar" reverses a settled row or its whole batch. A thin window
// over TFrmControleCartaoLogica.

#include <memory>

#include <QAbstractTableModel>
#include <QList>
#include <QPair>

#include "core/TfrmUniversal.h"
#include "platform/ui/DesenharCelulaGrid.h"

class QPushButton;
class QStackedWidget;
class QTableView;
class QueryModel;
class TFrmControleCartaoLogica;
struct TTotaisCartao;

// The grid's columns over a list: an optional first check column ("☑", no data) and the named
// columns of the list with their titles, shown as the list formats them.
class TColunasCartao : public QAbstractTableModel
{
public:
    TColunasCartao(QueryModel& ALista, QList<QPair<QString, QString>> AColunas, bool AMarca, QObject* APai);

    [[nodiscard]] int rowCount(const QModelIndex& APai = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& APai = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& AIndice, int APapel = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int ASecao, Qt::Orientation AOrientacao, int APapel) const override;
    // After the list was read again.
    void Recarregar();

private:
    QueryModel& FLista;
    QList<QPair<QString, QString>> FColunas;
    bool FMarca = false;
};

// The check column: the style's check box, 13 x 13 and centred, checked when the row is selected.
class TDelegadoMarcaCartao : public TDelegadoCelulaGrid
{
public:
    using TDelegadoCelulaGrid::TDelegadoCelulaGrid;

    [[nodiscard]] static QRect RetanguloMarca(const QRect& ACelula);
    // Whether the row of that cell is selected in the grid that owns the delegate.
    [[nodiscard]] bool Marcada(const QModelIndex& AIndice) const;
    void paint(QPainter* APintor, const QStyleOptionViewItem& AOpcao, const QModelIndex& AIndice) const override;
};

class TFrmControleCartao : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmControleCartao(QWidget* AOwner = nullptr);
    ~TFrmControleCartao() override;

    // The base window's creation, the lists read and the open page shown.
    void FormCreate();
    void AtualizarCartoes();
    // Count, gross and fees of the selected open rows, the current row kept.
    [[nodiscard]] TTotaisCartao CalcularTotaisSelecionados();
    void btnBaixarClick();
    void btnEstornarClick();
    void btnCartaoClick();
    void btnHistoricoClick();

    [[nodiscard]] TFrmControleCartaoLogica& Logica() const { return *FLogica; }
    [[nodiscard]] TDelegadoMarcaCartao* Marca() const { return FMarca; }

    QStackedWidget* pgControle = nullptr;
    QTableView* DBGridCartao = nullptr;
    QTableView* DBGridHistorico = nullptr;

private:
    QPushButton* botao(const QString& ANome, const QString& ATexto, void (TFrmControleCartao::*AAcao)());
    [[nodiscard]] QList<int> LinhasSelecionadas() const;
    // The single window on the row: settling (ABaixar) or reversing.
    void AbrirTitulo(int ACodigo, bool ABaixar);
    void Recarregar();

    std::unique_ptr<TFrmControleCartaoLogica> FLogica;
    TColunasCartao* FColunasAbertos = nullptr;
    TColunasCartao* FColunasQuitados = nullptr;
    TDelegadoMarcaCartao* FMarca = nullptr;
};

#pragma once

// "Movimentações Bancárias": the company's bank movements of a period with filters and the
// period's entries, exits and balance, and the way to a new entry, a transfer and the detail of
// one movement. A thin window over TFrmMovimentacoesBancariasLogica.

#include <memory>

#include "core/TfrmUniversal.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class TFrmMovimentacoesBancariasLogica;

class TFrmMovimentacoesBancarias : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmMovimentacoesBancarias(QWidget* AOwner = nullptr);
    ~TFrmMovimentacoesBancarias() override;

    // The base window's creation, the company and user, the default filters, the lists, the
    // accounts and a refresh. Shadows the base's (the factory creates the window by its type).
    void FormCreate();

    void btnFiltrarClick();
    void btnLimparFiltroClick();
    void btnNovoLancamentoClick();
    void btnTransferenciaClick();
    void btnConciliarClick();
    void btnEstornarClick();
    void btnVerDetalhesClick();
    void btnAtualizarClick();
    void btnSairClick();

    [[nodiscard]] TFrmMovimentacoesBancariasLogica& Logica() const { return *FLogica; }

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QComboBox* cbxConta = nullptr;
    QComboBox* cbxTipoMovimentacao = nullptr;
    QComboBox* cbxTipoOperacao = nullptr;
    QCheckBox* chkApenasConciliados = nullptr;
    QCheckBox* chkApenasEstornados = nullptr;
    QTableView* GridMovimentacoes = nullptr;
    QLabel* lblTotalEntradas = nullptr;
    QLabel* lblTotalSaidas = nullptr;
    QLabel* lblSaldoPeriodo = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    QPushButton* botao(const QString& ANome, const QString& ATexto, QKeySequence ATecla, void (TFrmMovimentacoesBancarias::*AAcao)());
    void PreencherFiltros();
    void LerFiltros();
    void PreencherContas();
    // The refresh with its messages, the grid and the totals.
    void Atualizar();
    void ExibirTotais();
    [[nodiscard]] int LinhaAtual() const;

    std::unique_ptr<TFrmMovimentacoesBancariasLogica> FLogica;
};

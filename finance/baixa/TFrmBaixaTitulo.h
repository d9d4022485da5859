#pragma once

// The settlement window of a payable or a receivable: the settlement, the reversal and the
// read-only view of one title. A thin dialog over TFrmBaixaTituloLogica; the title follows the
// row. TFrmCtaPagarBaixas and TFrmCtaReceberBaixas give its names and its logic.

#include <QDialog>
#include <QStringList>

#include <memory>

#include "finance/baixa/TFrmBaixaTituloLogica.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TEditCodigoPesquisa;

class TFrmBaixaTitulo : public QDialog
{
    Q_OBJECT

public:
    enum class TModo { Baixar, Estornar, Visualizar };

    // Reads the title and prepares the mode: Baixar edits it (paid from the register, today)
    // with "Estornar" off; Estornar and Visualizar show it read-only, Visualizar with no action
    // but leaving. False when the title is not found.
    bool Abrir(int ACodigo, TModo AModo);

    void btnBaixarClick();
    void btnEstornarClick();
    void btnCancelarClick();

    QWidget* pnlDados = nullptr;
    QLineEdit* edtPessoa = nullptr;
    QLineEdit* edtNomePessoa = nullptr;
    QLineEdit* edtData = nullptr;
    QLineEdit* edtVencimento = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtNossoNumero = nullptr;
    QLineEdit* edtValor = nullptr;
    TEditCodigoPesquisa* edtPlanoConta = nullptr;
    QLineEdit* edtDesconto = nullptr;
    QLineEdit* edtDescontoValor = nullptr;
    QLineEdit* edtJuros = nullptr;
    QLineEdit* edtJurosValor = nullptr;
    QLineEdit* edtMulta = nullptr;
    QLineEdit* edtCartorio = nullptr;
    QLineEdit* edtOutrasDespesas = nullptr;
    QLineEdit* edtDespesaTotal = nullptr;
    QLineEdit* edtDataPagto = nullptr;
    QLineEdit* edtValorPago = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacao = nullptr;
    QComboBox* rgContaRecebimento = nullptr;
    QGroupBox* gbDestino = nullptr;
    TEditCodigoPesquisa* edtContaCredito = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    struct TConfiguracao
    {
        const char* Nome;            // objectName
        QString Legenda;             // window title
        QString RotuloPessoa;        // "Fornecedor:" or "Cliente:"
        const char* NomePessoa;      // objectName of the code edit
        const char* NomeNomePessoa;  // objectName of the name edit
        QStringList Destinos;        // the choice's items by index
        // The account edit follows the choice ('BANCO' only) or is always enabled.
        bool ContaSempreHabilitada = false;
        // The words of the money's direction: what a payable pays, what a receivable receives.
        QString RotuloValorPago = QStringLiteral("Valor Recebido");
        QString RotuloDestino = QStringLiteral("Conta Para Recebimento");
    };
    TFrmBaixaTitulo(std::unique_ptr<TFrmBaixaTituloLogica> ALogica, const TConfiguracao& AConfiguracao,
                    QWidget* AOwner);

    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Exibir();
    void LerCampos();
    void Focar(TCampoBaixa ACampo);
    void ConfigurarDestino(int AIndice);

protected:
    std::unique_ptr<TFrmBaixaTituloLogica> FLogica;

private:
    bool FContaSempreHabilitada = false;
};

#pragma once

// The three small borderless dialogs of the NFC-e lists, centred on the screen: the cancellation
// justification, the voiding of a range of numbers and the situation of a document at the
// authority. Their rules live in TOperacoesNFCe; these wire the fields to them.

#include <QDialog>
#include <QString>

#include "pos/dialogos/TDialogoPDV.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TOperacoesNFCe;

// "NFC-e | Cancelar": the justification, at least 15 characters once trimmed.
class TFrmNFCeCancelar : public TDialogoPDV
{
    Q_OBJECT

public:
    explicit TFrmNFCeCancelar(QWidget* AOwner = nullptr);

    QString FJustificativa;
    QString mTipo;
    QString FIDVenda;
    QString FIDNF;
    // "NFCE" or "SAT".
    QString FTipoNF;
    QPlainTextEdit* dbMemoJustificar = nullptr;
    QLabel* painelCaracteres = nullptr;

    // " caracteres: " + the length of the trimmed text.
    [[nodiscard]] static QString Contador(const QString& ATexto);
    // "F5 - Confirmar": too short stays with its warning; otherwise asks, Yes is OK and No closes
    // as cancelled.
    bool Confirmar() override;

protected:
    void showEvent(QShowEvent* AEvento) override;
};

// "Inutilizar NFC-e": model, series, year and the range, voided at the authority.
class TFrmInutilizarNFCe : public QDialog
{
    Q_OBJECT

public:
    TFrmInutilizarNFCe(TOperacoesNFCe& AOperacoes, QWidget* AOwner = nullptr);

    QLineEdit* edtAno = nullptr;
    QLineEdit* edtSerie = nullptr;
    QLineEdit* edtInicial = nullptr;
    QLineEdit* edtFinal = nullptr;
    QLineEdit* edtModelo = nullptr;
    QLineEdit* edtJustificativa = nullptr;

    // "Ok": closes when the range was voided; refusals and failures are told and it stays.
    void OkClick();

private:
    TOperacoesNFCe& FOperacoes;
};

// "Informações Gerais": the situation of the document of FArquivoNFe (kind 'STATUSNF').
class TFrmInformacaoNFCe : public TDialogoPDV
{
    Q_OBJECT

public:
    TFrmInformacaoNFCe(TOperacoesNFCe& AOperacoes, QWidget* AOwner = nullptr);

    QString FTipo;
    QString FArquivoNFe;
    QPlainTextEdit* MemoDados = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    TOperacoesNFCe& FOperacoes;
    bool FConsultado = false;
};

// Gives the list's operations their two dialogs, owned by the list: the cancellation
// justification (the dialog's trimmed text; the fiscal nature names the document) and the
// status window.
void InstalarDialogosNFCe(TOperacoesNFCe& AOperacoes, QWidget* ALista, const QString& ANaturezaFiscal);

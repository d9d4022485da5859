#pragma once

// "Cofre": the open safe of the chosen company with its conferred cash movements and balance, the
// opening and closing of the safe, the conference of closed registers into it (the registers
// waiting, then the counting grid of one) and the transfer of values out of it. A thin window
// over TFrmCofreLogica.

#include <memory>

#include "core/TfrmUniversal.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TFrmCofreLogica;

class TFrmCofre : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmCofre(QWidget* AOwner = nullptr);
    ~TFrmCofre() override;

    // The base window's creation, the companies, the active one, the safe and its totals.
    void FormCreate() override;

    void BtnValoresCofreClick();
    void BtnConfereCofreClick();
    void SpeedButton2Click();
    void btnFechaCofreClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void BtnSairClick();

    [[nodiscard]] TFrmCofreLogica& Logica() const { return *FLogica; }

    QComboBox* LbEmpresa = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* btnFechaCofre = nullptr;
    QPushButton* BtnValoresCofre = nullptr;
    QPushButton* BtnConfereCofre = nullptr;
    QPushButton* BtnSair = nullptr;
    QStackedWidget* PageControl = nullptr;
    QStackedWidget* PageConferencia = nullptr;
    QWidget* TabValores = nullptr;
    QWidget* TabConferencia = nullptr;
    QWidget* TabCaixas = nullptr;
    QWidget* TabContagem = nullptr;
    QTableView* GridValores = nullptr;
    QTableView* GridCaixas = nullptr;
    QTableView* JvDBGrid1 = nullptr;
    QLineEdit* EdtCredito = nullptr;
    QLineEdit* EdtDebito = nullptr;
    QLineEdit* EdtSaldo = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* SpeedButton6 = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    void AtualizarBotoesCofre();
    void AtualizarCofre();
    void ExibirTotaisCofre();
    void EmpresaEscolhida();
    // The window's right in company AEmpresa (the one its box acts on), not the session's.
    [[nodiscard]] bool PodeNaEmpresa(const QString& ADireito, int AEmpresa) const;

    std::unique_ptr<TFrmCofreLogica> FLogica;
    bool FMostrada = false;
};

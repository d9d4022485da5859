#pragma once

// The payment methods ("Cadastro Forma de Pagamento"): the kind of payment (which decides at the
// counter whether a sale is cash, card receivables or store-credit instalments), surcharge and
// discount, and the instalment days in the grid "Prazos" (CAD_FORMAPAGTODIAS, one row per
// instalment, listed by DIAS), kept as a detail of the method shown.
//
// The days need the method's CODIGO: entering the grid stores a method being inserted or edited
// (and keeps it open for editing). A day row gets the method's CODIGO before it is posted; the
// save step posts a pending day row after the framework's save, the cancel step cancels one
// after the framework's cancel.

#include <QTableWidget>

#include "catalogue/cadastro/TfrmBaseCadastro.h"

class EditBuffer;
class TCampoLista;
class TCampoMarcador;
class TCampoNumero;
class TCampoOpcoes;
class TCampoTexto;

// The grid "Prazos": one column "Dias". Insert (or Down on the last row) adds a row and edits
// it; Enter ends the edit, which makes the day row pending; moving to another row or leaving
// the grid posts it; Del removes the current day.
class TGradePrazos : public QTableWidget
{
    Q_OBJECT

public:
    TGradePrazos(EditBuffer* ADias, QWidget* AParent = nullptr);
    // Shows the days of the buffer again.
    void Carregar();

Q_SIGNALS:
    // The focus came into the grid.
    void Entrou();
    // The user typed a day (ALinha: a row of the buffer, or -1 for a new one).
    void DiaDigitado(int ALinha, int ADias);
    // The user left the row or the grid: a pending day is posted.
    void LinhaDeixada();
    void ExcluirPedido(int ALinha);

protected:
    void focusInEvent(QFocusEvent* AEvento) override;
    void focusOutEvent(QFocusEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    void NovaLinha();
    void ItemAlterado(QTableWidgetItem* AItem);

    EditBuffer* FDias;
    bool FCarregando = false;
};

class TFrmCadFormaPagto : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadFormaPagto(QWidget* AOwner = nullptr);
    // The days grid's signals stop here: hiding the closing window takes the focus out of the
    // grid, and a day still pending must not be posted through a register already gone.
    ~TFrmCadFormaPagto() override;

    void ConfigurarCamposTabela() override;
    // A description, else the focus on it and the error "Descrição Obrigatorio!".
    [[nodiscard]] bool ValidarCampos() override;
    void QryCadastroNewRecord() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;

    // Entering the grid: the method being inserted or edited is stored (and edited again).
    void GradePrazosEnter();
    // A day typed at a row of the days (-1: a new row); the row stays pending.
    void DigitarDia(int ALinha, int ADias);
    // Posts a pending day row with the method's CODIGO.
    void PostarDia();
    void CancelarDia();
    void ExcluirDia(int ALinha);

    EditBuffer* const QryDias;
    TCampoTexto* edtCodigo = nullptr;
    TCampoTexto* edtNome = nullptr;
    TCampoOpcoes* rgAtivo = nullptr;
    TCampoLista* cbTipoPagamento = nullptr;
    TCampoNumero* edtAcrescimo = nullptr;
    TCampoNumero* edtDesconto = nullptr;
    TCampoNumero* edtDiaFixo = nullptr;
    TCampoNumero* edtParcelaMinima = nullptr;
    TCampoOpcoes* rgCentavos = nullptr;
    TCampoMarcador* chkArredondar = nullptr;
    TGradePrazos* GridPrazos = nullptr;

private:
    void AbrirDias();
    // Runs a step of the grid with its failure shown.
    template <class F>
    void Passo(const char* AContexto, F&& APasso);
};

/*
 * Builds the cheque dialog's widgets and keys and passes the operator's actions to the logic
 * object, which reads and writes the sale's cheque receivables. Abrir must run before the dialog
 * is shown: it gives the logic the sale and the amount still to receive, loads the sale's customer
 * and totals, and fills the customer box, grid and totals label. Enter on the amount box turns the
 * boxes into one cheque and stores it through AdicionarCheque. Ctrl+Delete removes the selected
 * row by the receivable code kept in its cells, and F5 or Gravar closes with OK only when the
 * logic accepts. After every change, Mostrar rebuilds the grid from the database, and Executar
 * runs the whole dialog modally and returns the logic's cheque total however it was closed.
 */
#include "pos/pagamento/TFrmReceberChequePDV.h"
#include "core/ValorDigitado.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TSistemaMensagens.h"
#include "platform/money/Clock.h"
#include "pos/pagamento/JanelasPagamento.h"

TFrmReceberChequePDV::TFrmReceberChequePDV(TdmConexao& conexao, QWidget* AOwner) : QDialog(AOwner), FLogica(conexao)
{
    setObjectName(QStringLiteral("FrmReceberChequePDV"));
    setWindowTitle(QStringLiteral("Recebiemnto de Cheque"));
    setModal(true);
    EditCliente = JanelasPagamento::EditCliente(conexao, this);
    const auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        // The dialog filters each box's events so that eventFilter can take the Enter key before
        // the box does.
        e->installEventFilter(this);
        return e;
    };
    EditBanco = edit("EditBanco");
    EditAgencia = edit("EditAgencia");
    EditConta = edit("EditConta");
    EditNumero = edit("EditNumero");
    EditEmitente = edit("EditEmitente");
    // The due date starts at today's date as given by Clock.
    EditVencimento = new QDateEdit(Clock::today(), this);
    EditVencimento->setObjectName(QStringLiteral("EditVencimento"));
    EditVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditVencimento->installEventFilter(this);
    EditValor = edit("EditValor");
    EditValor->setAlignment(Qt::AlignRight);
    GridCheques = JanelasPagamento::Grade(this, QStringLiteral("GridCheques"),
                                          {QStringLiteral("Banco"), QStringLiteral("Agência"), QStringLiteral("C/ Corrente"),
                                           QStringLiteral("Nº Cheque"), QStringLiteral("Emitente"),
                                           QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    // The grid is read-only, so cheques change only through IncluirCheque and ExcluirCheque.
    GridCheques->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblTotais = new QLabel(this);
    lblTotais->setObjectName(QStringLiteral("lblTotais"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cliente"), EditCliente);
    auto* cheque = new QHBoxLayout;
    const std::pair<const char*, QWidget*> partes[] = {
        {"Banco", EditBanco},   {"Agência", EditAgencia},       {"C/ Corrente", EditConta}, {"Nº Cheque", EditNumero},
        {"Emitente", EditEmitente}, {"Vencimento", EditVencimento}, {"Valor", EditValor}};
    for (const auto& [titulo, w] : partes)
    {
        auto* coluna = new QVBoxLayout;
        coluna->addWidget(new QLabel(QString::fromUtf8(titulo), this));
        coluna->addWidget(w);
        cheque->addLayout(coluna);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblTotais, 1);
    for (QPushButton* b : {btnGravar, btnSair})
    {
        // With auto-default off, a focused button never turns Enter into a click. Enter is left to
        // the boxes' event filter.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(cheque);
    layout->addWidget(GridCheques);
    layout->addLayout(botoes);
    resize(820, 420);

    JanelasPagamento::Tecla(this, QStringLiteral("acGravar"), QKeySequence(Qt::Key_F5), [this] { GravarClick(); });
    JanelasPagamento::Tecla(this, QStringLiteral("acExcluirCheque"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                            [this] { ExcluirCheque(); });
    connect(btnGravar, &QPushButton::clicked, this, &TFrmReceberChequePDV::GravarClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditCliente, &TEditCodigoPesquisa::Pesquisado, this, [this] {
        // A code that the search did not find counts as no customer (0).
        const int codigo = EditCliente->Encontrado() ? EditCliente->Codigo().toInt() : 0;
        // Pesquisado also fires when Abrir fills the box. FMostrando silences that case, and the
        // equality check skips an unchanged customer, so DefinirCliente writes only a change made
        // by the operator.
        if (!FMostrando && codigo != FLogica.mIDCliente)
            FLogica.DefinirCliente(codigo);
    });
}

void TFrmReceberChequePDV::Abrir(Currency aValorReceber, int aIDVenda)
{
    // These fields must be set before AoExibir, which reads the sale by FIDVenda.
    FLogica.FValorReceber = aValorReceber;
    FLogica.FIDVenda = aIDVenda;
    FLogica.AoExibir();
    // FMostrando is held true while the stored customer is shown, so the Pesquisado handler does
    // not write it back.
    FMostrando = true;
    EditCliente->DefinirCodigo(FLogica.mIDCliente > 0 ? QString::number(FLogica.mIDCliente) : QString());
    FMostrando = false;
    Mostrar();
    EditBanco->setFocus();
}

void TFrmReceberChequePDV::Mostrar()
{
    // All rows are rebuilt from the stored cheques each time, so the grid matches the database
    // even after a refused write or delete.
    const QList<TChequeArmazenado> cheques = FLogica.Cheques();
    GridCheques->setRowCount(static_cast<int>(cheques.size()));
    for (int i = 0; i < cheques.size(); ++i)
    {
        const TChequeDigitado& c = cheques[i].cheque;
        const QString textos[] = {c.CHQ_BANCO,    c.CHQ_AGENCIA,
                                  c.CHQ_CONTA_CORRENTE, c.DOCUMENTO,
                                  c.CHQ_EMITENTE, c.VENCIMENTO.toString(QStringLiteral("dd/MM/yyyy")),
                                  c.VALOR.toText(2)};
        // The seven cells follow the order of the grid's headers; only the amount (index 6) is
        // right-aligned.
        for (int j = 0; j < 7; ++j)
        {
            auto* item = new QTableWidgetItem(textos[j]);
            if (j == 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell carries the receivable's CODIGO in UserRole, and ExcluirCheque reads it
            // from column 0 of the current row.
            item->setData(Qt::UserRole, cheques[i].CODIGO);
            GridCheques->setItem(i, j, item);
        }
    }
    lblTotais->setText(FLogica.TextoTotais());
}

void TFrmReceberChequePDV::IncluirCheque()
{
    TChequeDigitado c;
    c.CHQ_BANCO = EditBanco->text().trimmed();
    c.CHQ_AGENCIA = EditAgencia->text().trimmed();
    c.CHQ_CONTA_CORRENTE = EditConta->text().trimmed();
    c.DOCUMENTO = EditNumero->text().trimmed();
    c.CHQ_EMITENTE = EditEmitente->text().trimmed();
    c.VENCIMENTO = EditVencimento->date();
    const std::optional<Currency> valor = ValorDigitado::Ler(EditValor->text());
    // A text that ValorDigitado cannot read returns silently: nothing is stored and the boxes keep
    // their text.
    if (!valor)
        return;
    // The amount is rounded to cents before AdicionarCheque checks it, so 0.004 becomes 0 and is
    // refused as not above zero.
    c.VALOR = valor->arredondarABNT(2);
    try
    {
        // AdicionarCheque shows its own refusals and returns false. The catch takes exceptions it
        // lets through, such as those raised while reading the sale.
        if (!FLogica.AdicionarCheque(c))
            return;
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao gravar cheque"));
        return;
    }
    // Only the number and amount are cleared; bank, agency, account, issuer and due date stay, so
    // the next cheque of the same chequebook needs just those two boxes.
    for (QLineEdit* e : {EditNumero, EditValor})
        e->clear();
    Mostrar();
    EditNumero->setFocus();
}

void TFrmReceberChequePDV::ExcluirCheque()
{
    const int linha = GridCheques->currentRow();
    // With no row selected, currentRow gives -1 and nothing is asked.
    if (linha < 0 || !TSistemaMensagens::Confirmar(QStringLiteral("Excluir o cheque?"), QStringLiteral("Confirmação")))
        return;
    // The logic shows a refused delete itself; the grid is rebuilt either way.
    FLogica.ExcluirCheque(GridCheques->item(linha, 0)->data(Qt::UserRole).toInt());
    Mostrar();
}

void TFrmReceberChequePDV::GravarClick()
{
    // When Gravar returns false, its message has already been shown and the dialog stays open.
    if (FLogica.Gravar())
        accept();
}

bool TFrmReceberChequePDV::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::KeyPress)
    {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        {
            // Enter moves on; on the amount it records the cheque.
            if (AObjeto == EditValor)
                IncluirCheque();
            else
                focusNextChild();
            // The key is consumed so that neither the box nor QDialog's own Enter handling acts on
            // it.
            return true;
        }
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

Currency TFrmReceberChequePDV::Executar(TdmConexao& conexao, QWidget* AOwner, Currency aValorReceber, int aIDVenda)
{
    TFrmReceberChequePDV janela(conexao, AOwner);
    janela.Abrir(aValorReceber, aIDVenda);
    // The total read back reflects the stored cheques whether the dialog closed by Gravar, Sair or
    // Esc, since the logic re-reads it after each add and delete.
    janela.exec();
    return janela.Logica().FValorCheques;
}

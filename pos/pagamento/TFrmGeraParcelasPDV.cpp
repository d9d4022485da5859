/*
 * A modal dialog that acts as a thin view over FLogica. The customer, the payment method and
 * edited grid rows go to it through DefinirCliente, DefinirFormaPagto and AlterarParcela, and
 * after each action the grid is rebuilt from FLogica.Parcelas(). FMostrando is raised whenever the
 * form writes into its own widgets, so the Pesquisado and cellChanged handlers ignore those
 * changes. Executar runs the whole sequence: construct, Abrir, exec, then return the payment
 * method's name. Abrir must run before exec because it sets the amount and sale that AoExibir
 * works from.
 */
#include "pos/pagamento/TFrmGeraParcelasPDV.h"
#include "core/ValorDigitado.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TSistemaMensagens.h"
#include "pos/pagamento/JanelasPagamento.h"

TFrmGeraParcelasPDV::TFrmGeraParcelasPDV(TdmConexao& conexao, QWidget* AOwner) : QDialog(AOwner), FLogica(conexao)
{
    setObjectName(QStringLiteral("FrmGeraParcelasPDV"));
    setWindowTitle(QStringLiteral("Gerar Parcelas"));
    setModal(true);
    EditCliente = JanelasPagamento::EditCliente(conexao, this);
    // Only these two payment types are offered.
    EditFormaPagto = JanelasPagamento::EditFormaPagto(conexao, this, QStringLiteral("'FPCREDITOLOJA', 'FBOLETO'"));
    // The name box belongs to the payment-method edit, and Executar returns its text.
    EditNomeFormaPagto = EditFormaPagto->CaixaNome();
    EditNomeFormaPagto->setObjectName(QStringLiteral("EditNomeFormaPagto"));
    GridParcelas = JanelasPagamento::Grade(this, QStringLiteral("GridParcelas"),
                                           {QStringLiteral("Data"), QStringLiteral("*Vencimento"),
                                            QStringLiteral("Doc | Parcela"), QStringLiteral("Valor")});
    btnGerarParcelas = new QPushButton(QStringLiteral("Gerar Parcelas (F3)"), this);
    btnGerarParcelas->setObjectName(QStringLiteral("btnGerarParcelas"));
    btnExcluirParcelas = new QPushButton(QStringLiteral("Excluir Parcelas (F11)"), this);
    btnExcluirParcelas->setObjectName(QStringLiteral("btnExcluirParcelas"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cliente"), EditCliente);
    campos->addRow(QStringLiteral("Forma de Pagamento"), EditFormaPagto);
    auto* grupo = new QGroupBox(QStringLiteral("Parcelas (seta pra cima oupra baixo, grava sua alteração)"), this);
    auto* layoutGrupo = new QVBoxLayout(grupo);
    layoutGrupo->addWidget(GridParcelas);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnGerarParcelas, btnExcluirParcelas, btnGravar, btnSair})
    {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    resize(640, 420);

    JanelasPagamento::Tecla(this, QStringLiteral("acGerarParcelas"), QKeySequence(Qt::Key_F3), [this] { GerarParcelasClick(); });
    JanelasPagamento::Tecla(this, QStringLiteral("acExcluirParcelas"), QKeySequence(Qt::Key_F11), [this] { ExcluirParcelasClick(); });
    // F5 confirms without a button of its own; F3 and F11 duplicate their buttons.
    JanelasPagamento::Tecla(this, QStringLiteral("acConfirmar"), QKeySequence(Qt::Key_F5), [this] { ConfirmarClick(); });
    connect(btnGerarParcelas, &QPushButton::clicked, this, &TFrmGeraParcelasPDV::GerarParcelasClick);
    connect(btnExcluirParcelas, &QPushButton::clicked, this, &TFrmGeraParcelasPDV::ExcluirParcelasClick);
    connect(btnGravar, &QPushButton::clicked, this, &TFrmGeraParcelasPDV::GravarClick);
    // Sair goes through the overridden reject, so FLogica.Sair can keep the dialog open; Esc takes
    // the same path.
    connect(btnSair, &QPushButton::clicked, this, &TFrmGeraParcelasPDV::reject);
    // Leaving a code box stores it on the sale.
    connect(EditCliente, &TEditCodigoPesquisa::Pesquisado, this, [this] {
        // A code that is not found counts as 0.
        const int codigo = EditCliente->Encontrado() ? EditCliente->Codigo().toInt() : 0;
        // When the logic refuses the customer, the edit is restored to the previous one, or blank
        // when there was none. FMostrando makes the handler ignore any Pesquisado raised by the
        // restore.
        if (!FMostrando && codigo != FLogica.mIDCliente && !FLogica.DefinirCliente(codigo))
        {
            FMostrando = true;
            EditCliente->DefinirCodigo(FLogica.mIDCliente > 0 ? QString::number(FLogica.mIDCliente) : QString());
            FMostrando = false;
        }
    });
    connect(EditFormaPagto, &TEditCodigoPesquisa::Pesquisado, this, [this] {
        const int codigo = EditFormaPagto->Encontrado() ? EditFormaPagto->Codigo().toInt() : 0;
        // The result of DefinirFormaPagto is not checked, and the edit is not restored.
        if (!FMostrando && codigo != FLogica.mIDFPagto)
            FLogica.DefinirFormaPagto(codigo);
    });
    // An edit in any column goes to CelulaAlterada by its row.
    connect(GridParcelas, &QTableWidget::cellChanged, this, [this](int linha, int) { CelulaAlterada(linha); });
}

void TFrmGeraParcelasPDV::Abrir(Currency aValorReceber, int aIDVenda)
{
    // The amount and sale are set before AoExibir and Titulo run.
    FLogica.FValorReceber = aValorReceber;
    FLogica.FIDVenda = aIDVenda;
    FLogica.AoExibir();
    setWindowTitle(FLogica.Titulo());
    // The stored codes are written into the edits with FMostrando raised, so the handlers do not
    // send them back.
    FMostrando = true;
    EditCliente->DefinirCodigo(FLogica.mIDCliente > 0 ? QString::number(FLogica.mIDCliente) : QString());
    EditFormaPagto->DefinirCodigo(FLogica.mIDFPagto > 0 ? QString::number(FLogica.mIDFPagto) : QString());
    FMostrando = false;
    MostrarParcelas();
}

void TFrmGeraParcelasPDV::MostrarParcelas()
{
    // Raised so that cellChanged signals from filling the grid are not taken as user edits.
    FMostrando = true;
    const QList<TParcelaArmazenada> parcelas = FLogica.Parcelas();
    GridParcelas->setRowCount(static_cast<int>(parcelas.size()));
    for (int i = 0; i < parcelas.size(); ++i)
    {
        const TParcelaArmazenada& p = parcelas[i];
        auto* data = new QTableWidgetItem(p.DATA.toString(QStringLiteral("dd/MM/yyyy")));
        // The date column cannot be edited; its UserRole holds the instalment's CODIGO, which
        // CelulaAlterada sends back.
        data->setFlags(data->flags() & ~Qt::ItemIsEditable);
        data->setData(Qt::UserRole, p.CODIGO);
        GridParcelas->setItem(i, 0, data);
        GridParcelas->setItem(i, 1, new QTableWidgetItem(p.VENCIMENTO.toString(QStringLiteral("dd/MM/yyyy"))));
        GridParcelas->setItem(i, 2, new QTableWidgetItem(p.DOCUMENTO));
        auto* valor = new QTableWidgetItem(p.VALOR.toText(2));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridParcelas->setItem(i, 3, valor);
    }
    FMostrando = false;
}

void TFrmGeraParcelasPDV::CelulaAlterada(int ALinha)
{
    if (FMostrando)
        return;
    TParcelaArmazenada p;
    p.CODIGO = GridParcelas->item(ALinha, 0)->data(Qt::UserRole).toInt();
    // The whole row is read back. An unparsable date or value discards the edit, and the grid is
    // redrawn from the stored rows.
    p.VENCIMENTO = QDate::fromString(GridParcelas->item(ALinha, 1)->text(), QStringLiteral("dd/MM/yyyy"));
    p.DOCUMENTO = GridParcelas->item(ALinha, 2)->text();
    const std::optional<Currency> valor = ValorDigitado::Ler(GridParcelas->item(ALinha, 3)->text());
    p.VALOR = valor.value_or(Currency());
    if (!p.VENCIMENTO.isValid() || !valor)
    {
        MostrarParcelas();
        return;
    }
    try
    {
        (void)FLogica.AlterarParcela(p);
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao alterar parcela"));
    }
    MostrarParcelas();
}

void TFrmGeraParcelasPDV::GerarParcelasClick()
{
    FLogica.GerarParcelas();
    MostrarParcelas();
}

void TFrmGeraParcelasPDV::ExcluirParcelasClick()
{
    // When ExcluirParcelas returns true, the dialog closes through QDialog::reject and skips
    // FLogica.Sair; otherwise the grid is redrawn.
    if (FLogica.ExcluirParcelas())
        QDialog::reject();
    else
        MostrarParcelas();
}

void TFrmGeraParcelasPDV::GravarClick()
{
    // The dialog stays open when Gravar returns false; the same holds for Confirmar below.
    if (FLogica.Gravar())
        accept();
}

void TFrmGeraParcelasPDV::ConfirmarClick()
{
    if (FLogica.Confirmar())
        accept();
}

void TFrmGeraParcelasPDV::reject()
{
    // The dialog closes only when Sair agrees.
    if (FLogica.Sair())
        QDialog::reject();
}

void TFrmGeraParcelasPDV::done(int AResultado)
{
    // accept and both rejects end here, so AoFechar runs on every close.
    FLogica.AoFechar();
    QDialog::done(AResultado);
}

QString TFrmGeraParcelasPDV::Executar(TdmConexao& conexao, QWidget* AOwner, Currency aValorReceber, int aIDVenda)
{
    // The dialog lives on the stack, so its name box can still be read after exec returns.
    TFrmGeraParcelasPDV janela(conexao, AOwner);
    janela.Abrir(aValorReceber, aIDVenda);
    janela.exec();
    return janela.EditNomeFormaPagto->text();
}

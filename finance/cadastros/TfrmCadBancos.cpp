/*
 * Registers banks in CAD_BANCOS, where the user types the bank number as the code, next to a "?"
 * button that shows an explanation with examples. The search filters by name, the grid shows
 * number, name and status, and validation only accepts a positive number. A new record gets
 * today's date.
 */
#include "finance/cadastros/TfrmCadBancos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/TSistemaMensagens.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"

TfrmCadBancos::TfrmCadBancos(QWidget* AOwner) : TfrmBaseCadastro(AOwner)
{
    setObjectName(QStringLiteral("frmCadBancos"));
    setWindowTitle(QStringLiteral("Cadastro Bancos"));
    QryCadastro->setSql(QStringLiteral("SELECT * FROM CAD_BANCOS\nWHERE\n%1\n/*where*/")
                            .arg(CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR"))));
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Nº do Banco"), 90},
                         {QStringLiteral("NOME"), QStringLiteral("Nome"), 360},
                         {QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 60}});

    auto* layout = new QFormLayout(AreaCadastro());
    edtCodigo = new TCampoNumero(AreaCadastro());
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    // The format "0" shows the number as a whole number without decimals.
    edtCodigo->DefinirFormato(QStringLiteral("0"));
    edtCodigo->Ligar(QryCadastro, QStringLiteral("CODIGO"));
    btnAjuda = new QPushButton(QStringLiteral("?"), AreaCadastro());
    btnAjuda->setObjectName(QStringLiteral("btnAjuda"));
    btnAjuda->setFixedWidth(28);
    // The button only shows the help text and never touches the record.
    connect(btnAjuda, &QPushButton::clicked, this, [this] { btnAjudaClick(); });
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(edtCodigo);
    linhaCodigo->addWidget(btnAjuda);
    linhaCodigo->addStretch(1);
    edtNome = new TCampoTexto(AreaCadastro());
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->DefinirMaiusculas(true);
    edtNome->Ligar(QryCadastro, QStringLiteral("NOME"));
    rgAtivo = new TCampoOpcoes(QStringLiteral("Ativo"), AreaCadastro());
    rgAtivo->setObjectName(QStringLiteral("rgAtivo"));
    rgAtivo->DefinirColunas(2);
    rgAtivo->AdicionarItem(QStringLiteral("Sim"), QStringLiteral("SIM"));
    rgAtivo->AdicionarItem(QStringLiteral("Não"), QStringLiteral("NAO"));
    rgAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    // The number field and the help button share one form row, and the stretch keeps both at the
    // left.
    layout->addRow(QStringLiteral("Nº do Banco:"), linhaCodigo);
    layout->addRow(QStringLiteral("Nome:"), edtNome);
    layout->addRow(rgAtivo);
}

void TfrmCadBancos::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_BANCOS");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

bool TfrmCadBancos::ValidarCampos()
{
    const Field codigo = QryCadastro->field(QStringLiteral("CODIGO"));
    // A null or non-positive number is rejected. For example, 0 and -1 both fail, while 1 passes
    // on to the framework's checks.
    if (codigo.isNull() || codigo.asInteger() <= 0) {
        edtCodigo->setFocus(Qt::OtherFocusReason);
        throw InvalidArgumentError(QStringLiteral("Necessário informar o Nº do Banco."));
    }
    return TfrmBaseCadastro::ValidarCampos();
}

void TfrmCadBancos::QryCadastroNewRecord()
{
    // DATA is filled with today's date when the record is created and is not shown on the form.
    QryCadastro->setValue(QStringLiteral("DATA"), Clock::today());
}

QString TfrmCadBancos::TextoAjuda()
{
    // The text uses \r\n line breaks and is shown as it stands by TSistemaMensagens::Informar.
    return QStringLiteral(" Nº do Banco se refere a identificação do banco. \r\n\r\nExemplos: \r\n"
                          "001 - BANCO DO BRASIL  \r\n341 - ITAU   \r\ne assim por diante...  ");
}

void TfrmCadBancos::btnAjudaClick()
{
    TSistemaMensagens::Informar(TextoAjuda());
}

/*
 * Builds the About box as a frameless window with a coloured title strip, a column of plain-text
 * labels and an Ok button. The constructor opens the version query, so a missing connection fails
 * before the box is ever shown. showEvent fills the labels each time the box appears, from the
 * executable, the query's current row, the engine information and the company session. closeEvent
 * closes the query once the close is accepted.
 */
#include "app/TFrmAboutBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineInfo.h"
#include "platform/db/Query.h"
#include "platform/money/FailureLog.h"
#include "platform/ui/Aparencia.h"

TFrmAboutBox::TFrmAboutBox(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmAboutBox"));
    // Frameless, so lblTitulo's strip is the title the person sees.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowTitle(QStringLiteral("Sistema ") + QCoreApplication::applicationName());
    resize(460, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    lblTitulo = new QLabel(QStringLiteral("Sobre o Sistema"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setFont(FonteSegoeUI(11, true));
    lblTitulo->setContentsMargins(12, 8, 12, 8);
    Colorir(lblTitulo, QColor(0x00, 0x5A, 0x9E), Qt::white);
    layout->addWidget(lblTitulo);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 12, 20, 0);
    // Each line is a named label added to the body in call order. Plain text keeps a company name
    // containing '<' from being read as rich text.
    const auto linha = [this, corpo](const QString& ANome, int APontos, bool ANegrito) {
        auto* rotulo = new QLabel(this);
        rotulo->setObjectName(ANome);
        rotulo->setFont(FonteSegoeUI(APontos, ANegrito));
        rotulo->setTextFormat(Qt::PlainText);
        corpo->addWidget(rotulo);
        return rotulo;
    };
    lblVersao = linha(QStringLiteral("lblVersao"), 10, true);
    lblVersaoBanco = linha(QStringLiteral("lblVersaoBanco"), 9, false);
    lblServidor = linha(QStringLiteral("lblServidor"), 9, false);
    corpo->addSpacing(12);
    lblEmpresa = linha(QStringLiteral("lblEmpresa"), 10, true);
    lblCNPJ = linha(QStringLiteral("lblCNPJ"), 9, false);
    layout->addLayout(corpo);
    layout->addStretch();

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, this, &TFrmAboutBox::actSairExecute);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    // Checked before the query is built: without an open connection the constructor raises DbError
    // and no box is created.
    if (!dmConexao || !dmConexao->DBConexao.isOpen())
        throw DbError(QStringLiteral("Sem conexão com o banco de dados"));
    FQryVersao = std::make_unique<Query>(dmConexao->DBConexao, QStringLiteral("select * from CONFIG_VERSAO"));
    FQryVersao->open();
}

TFrmAboutBox::~TFrmAboutBox() = default;

void TFrmAboutBox::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // The version is read from the running executable's file on every show.
    lblVersao->setText(TUtilitarios::GetVersao(QCoreApplication::applicationFilePath()) + QStringLiteral(" (v. ") + QStringLiteral("2026") + QStringLiteral(")"));
    // Empty when the query is not open; otherwise VERSAO_BANCO of the row the query stands on.
    lblVersaoBanco->setText(QStringLiteral("Veção do  banco de dados: ") +
                            (FQryVersao && FQryVersao->isOpen()
                                 ? FQryVersao->field(QStringLiteral("VERSAO_BANCO")).asString()
                                 : QString()));
    QString motor;
    // A failure to read the engine information is logged and leaves just the engine's name, so the
    // box still opens.
    try {
        const EngineInfo info = engineInfo(dmConexao->DBConexao);
        motor = QStringLiteral("Firebird %1").arg(info.version);
        if (info.bits > 0)
            motor += QStringLiteral(" (%1 bits)").arg(info.bits);
    } catch (const std::exception& erro) {
        FailureLog::report(QStringLiteral("Sobre o Sistema: versão do Firebird"), QString::fromUtf8(erro.what()));
        motor = QStringLiteral("Firebird");
    }
    lblServidor->setText(QStringLiteral("Gerenciado banco de dados:: ") + motor);
    // Without a session or a selected company, both lines are blanked, and the CNPJ line keeps its
    // prefix.
    const bool comEmpresa = SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada();
    lblEmpresa->setText(comEmpresa ? SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL : QString());
    lblCNPJ->setText(QStringLiteral("CNPJ: ") + (comEmpresa ? SessaoEmpresa->DadosEmpresa().CNPJ : QString()));
}

void TFrmAboutBox::closeEvent(QCloseEvent* AEvento)
{
    TfrmUniversal::closeEvent(AEvento);
    // Only an accepted close releases the query; a refused close leaves it open for the next show.
    if (AEvento->isAccepted() && FQryVersao)
        FQryVersao->close();
}

// Creates the box through CriarFormulario and returns it as the common window type.
TfrmUniversal* CriarFrmAboutBox(QWidget* AOwner)
{
    return CriarFormulario<TFrmAboutBox>(AOwner);
}

/*
 * Shows a PIX payment code and lets the operator confirm it. ExibirPagamentoPIX builds a window on
 * the stack and calls GerarCodigo before exec, so the window only appears once a code exists.
 * GerarCodigo fills the read-only fields, builds the payload with TCodigoPix from the company
 * session's data, draws it through ImagemQRCode and sets FQRCodeGerado, the flag ConfirmaClick
 * needs before it accepts. done clears the code and the flag on every close.
 */
#include "pos/pagamento/TFrmPagamentoPIXPDV.h"

#include <memory>

#include <qrencode.h>

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "platform/money/Errors.h"
#include "pos/pagamento/TCodigoPix.h"

namespace
{
constexpr int LadoImagem = 330;
} // namespace

TFrmPagamentoPIXPDV::TFrmPagamentoPIXPDV(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FrmPagamentoPIXPDV"));
    setWindowTitle(QStringLiteral("Pagamento PIX"));
    setModal(true);
    // White around the code: the quiet zone is one module, the window gives the rest.
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    // Without auto-fill the palette's white Window colour is not painted behind the children, and
    // the one-module quiet zone would sit on the default background.
    setAutoFillBackground(true);

    auto* cabecalho = new QLabel(QStringLiteral("Pagamento PIX"), this);
    cabecalho->setObjectName(QStringLiteral("lblCabecalho"));
    fleQREValor = new QLineEdit(this);
    fleQREValor->setObjectName(QStringLiteral("fleQREValor"));
    edtQREInfoAdicional = new QLineEdit(this);
    edtQREInfoAdicional->setObjectName(QStringLiteral("edtQREInfoAdicional"));
    // Nothing in the window takes focus, so every key reaches keyPressEvent.
    for (QLineEdit* e : {fleQREValor, edtQREInfoAdicional})
    {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    mQRE = new QPlainTextEdit(this);
    mQRE->setObjectName(QStringLiteral("mQRE"));
    mQRE->setReadOnly(true);
    mQRE->setFocusPolicy(Qt::NoFocus);
    mQRE->setMaximumHeight(80);
    imgQRE = new QLabel(this);
    imgQRE->setObjectName(QStringLiteral("imgQRE"));
    imgQRE->setFixedSize(LadoImagem, LadoImagem);
    imgQRE->setAlignment(Qt::AlignCenter);
    btnConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {btnConfirma, btnSair})
    {
        // No button is default and none takes focus: Enter reaches keyPressEvent, which routes it
        // through ConfirmaClick's check.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Valor"), fleQREValor);
    campos->addRow(QStringLiteral("Informação Adicional"), edtQREInfoAdicional);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirma);
    botoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cabecalho);
    layout->addLayout(campos);
    layout->addWidget(imgQRE, 0, Qt::AlignHCenter);
    layout->addWidget(mQRE);
    layout->addLayout(botoes);
    connect(btnConfirma, &QPushButton::clicked, this, &TFrmPagamentoPIXPDV::ConfirmaClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

QImage TFrmPagamentoPIXPDV::ImagemQRCode(const QString& texto, int lado)
{
    // The text goes in as UTF-8 bytes; version 0 lets the library pick the smallest symbol that
    // fits.
    const QByteArray bytes = texto.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    // Encoding fails, for instance, on data too long for any version; the caller tests isNull.
    if (!qr)
        return {};
    // Two extra modules, one of quiet zone per side. Example: width 25 gives 27 modules, scale 330
    // / 27 = 12, an image of 324 px centred in the 330 px label. The max keeps one pixel per
    // module when the code has more modules than pixels, so the image may then exceed lado.
    const int modulos = qr->width + 2;
    const int escala = std::max(1, lado / modulos);
    QImage imagem(modulos * escala, modulos * escala, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1)
                pintor.fillRect((x + 1) * escala, (y + 1) * escala, escala, escala, Qt::black);
    return imagem;
}

bool TFrmPagamentoPIXPDV::GerarCodigo()
{
    try
    {
        fleQREValor->setText(FValorReceber.toText(2));
        edtQREInfoAdicional->setText(FInfoAdicional);
        // Cleared before validating, so a failed call leaves neither an old code nor a true flag.
        mQRE->clear();
        imgQRE->clear();
        FQRCodeGerado = false;
        if (FValorReceber <= Currency())
            throw InvalidArgumentError(QStringLiteral("Valor para PIX deve ser maior que zero."));
        if (FIDVenda < 1)
            throw InvalidArgumentError(QStringLiteral("ID da venda deve ser informado."));
        const TDadosEmpresa& dados = SessaoEmpresa->DadosEmpresa();
        if (dados.PIX_CHAVE.trimmed().isEmpty())
            throw InvalidArgumentError(QStringLiteral("Chave PIX da empresa não configurada."));
        TCodigoPix pix;
        pix.Chave = dados.PIX_CHAVE;
        pix.NomeRecebedor = dados.RAZAO_SOCIAL;
        pix.Cidade = dados.END_CIDADE;
        pix.CEP = dados.END_CEP;
        pix.InfoAdicional = FInfoAdicional;
        // The sale id as decimal text, e.g. sale 1234 gives "1234".
        pix.IdTransacao = QString::number(FIDVenda);
        pix.Valor = FValorReceber;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The deleter ignores the pointer and restores the cursor on every exit from this scope,
        // thrown errors included.
        const std::unique_ptr<void, void (*)(void*)> cursor(this, [](void*) { QApplication::restoreOverrideCursor(); });
        QString payload;
        try
        {
            payload = pix.GerarPayload();
            if (payload.isEmpty())
                throw InvalidOperationError(QStringLiteral("Falha ao gerar código PIX."));
        }
        catch (const PlatformError& e)
        {
            // Errors from payload generation reach the outer catch with this prefix, shown as
            // "Erro: Erro ao gerar QR Code PIX: …".
            throw InvalidOperationError(QStringLiteral("Erro ao gerar QR Code PIX: ") + e.mensagem());
        }
        const QImage imagem = ImagemQRCode(payload, LadoImagem);
        if (imagem.isNull())
            throw InvalidOperationError(QStringLiteral("Erro ao gerar QR Code PIX: Falha ao gerar código PIX."));
        // The payload also appears as text.
        mQRE->setPlainText(payload);
        imgQRE->setPixmap(QPixmap::fromImage(imagem));
        FQRCodeGerado = true;
        return true;
    }
    catch (const PlatformError& e)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Erro: ") + e.mensagem());
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Erro: ") + TSistemaMensagens::TextoAmigavel(e));
    }
    // Reached only after a message, with the cursor already restored.
    return false;
}

void TFrmPagamentoPIXPDV::ConfirmaClick()
{
    if (!FQRCodeGerado)
    {
        TSistemaMensagens::Avisar(QStringLiteral("QR Code PIX não foi gerado corretamente."));
        return;
    }
    accept();
}

void TFrmPagamentoPIXPDV::keyPressEvent(QKeyEvent* AEvento)
{
    const int tecla = AEvento->key();
    // Keys follow the buttons: a disabled button also disables its key.
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_F5) && btnConfirma->isEnabled())
        ConfirmaClick();
    else if (tecla == Qt::Key_Escape && btnSair->isEnabled())
        reject();
    // Every key is consumed.
    AEvento->accept();
}

void TFrmPagamentoPIXPDV::done(int AResultado)
{
    // done is the one exit for accept and reject, so a closed window never keeps a code or a true
    // flag.
    mQRE->clear();
    imgQRE->clear();
    FQRCodeGerado = false;
    QDialog::done(AResultado);
}

bool TFrmPagamentoPIXPDV::ExibirPagamentoPIX(int AIDVenda, const QString& AInfoAdicional, Currency AValor, QWidget* AOwner)
{
    // Checked before any window is built.
    if (AValor <= Currency())
    {
        TSistemaMensagens::Avisar(QStringLiteral("Valor deve ser maior que zero para gerar PIX."));
        return false;
    }
    TFrmPagamentoPIXPDV janela(AOwner);
    janela.FValorReceber = AValor;
    janela.FIDVenda = AIDVenda;
    janela.FInfoAdicional = AInfoAdicional;
    // GerarCodigo has already shown its message; the window is never shown.
    if (!janela.GerarCodigo())
        return false;
    return janela.exec() == QDialog::Accepted;
}

#include "receivehandler.h"

#include "interpreter.h"
#include "tcomm.h"

void ReceiveHandler::CommRxChar(TComm& sender, int count)
{
    m_idleTicks = 0;
    int n = count;
    if (m_state.rxCount + n > RxBufferSize)
        n = RxBufferSize - m_state.rxCount;
    // With the buffer full the bytes stay queued in the port until the buffer is emptied.
    if (n > 0) {
        int got =
            sender.Read(reinterpret_cast<char*>(m_state.rxBuffer.data() + m_state.rxCount), n);
        if (got > 0)
            m_state.rxCount += got;
    }
    DrainLines(m_state, m_view);
}

void ReceiveHandler::CleanupTick()
{
    if (++m_idleTicks > MaxIdleTicks) {
        m_idleTicks = MaxIdleTicks;
        m_state.rxCount = 0;
    }
}

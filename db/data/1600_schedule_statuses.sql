-- The three statuses of a record to reception.
IF NOT EXISTS (SELECT 1 FROM dbo.sp_statusrecord)
    INSERT INTO dbo.sp_statusrecord (id_recordstatus, name_recordstatus)
    VALUES ('C33F3983-8003-4BC2-A415-C268FB469DEA', N'Предварительная запись'),
           ('DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE', N'Запись подтверждена клиентом'),
           ('3659565B-7CFC-4F5B-85B2-BCFA134E5B06', N'Статус записи неопределен')
GO
